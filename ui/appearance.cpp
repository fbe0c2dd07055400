/*
 * Supplies the font and icon that Form1Window::Build sets on the window.
 */
#include "ui/appearance.h"

#include <QStringList>

namespace demarre {

QFont WindowFont() {
    QFont font;
    font.setFamilies({"Liberation Sans", "Arial", "Helvetica", "Nimbus Sans",
                      "DejaVu Sans Condensed", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    // Pixels rather than points, so the screen's dots per inch don't change it.
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

QIcon AppIcon() { return QIcon(":/demarre/demarre.png"); }

}  // namespace demarre
