#pragma once
// The window's font and the program's icon.

#include <QFont>
#include <QIcon>

namespace demarre {

// The closest sans-serif we have to the 8-point bitmap face the layout was
// drawn for: 11 pixels high, Liberation Sans first (its label widths come
// within a few pixels of the designed ones), then metric-alike and condensed
// faces, then whatever sans-serif fontconfig offers.
QFont WindowFont();

// The program's 32 by 32, 16-colour icon, for the application and the window.
QIcon AppIcon();

}  // namespace demarre
