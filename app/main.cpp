// The calculator's entry: one window, Qt's event loop, exit code 0 when the
// window is closed. The program reads no command line of its own; Qt's
// options are left to Qt.

#include <QApplication>

#include "ui/appearance.h"
#include "ui/form1_window.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(demarre::AppIcon());
    QGuiApplication::setDesktopFileName("demarre");

    demarre::Form1Window form1;
    form1.show();
    return QApplication::exec();
}
