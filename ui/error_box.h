#pragma once
// The error box: what the user sees when an exception leaves one of the
// window's handlers. The handler's call is the last place the exception may
// go; it never travels on into Qt's event loop, and the program goes on.

#include <QString>
#include <functional>
#include <string_view>

class QWidget;

namespace demarre {

// The box's text: the message, with a "." added when its last character
// sorts after "." (so "Floating point overflow" ends in a full stop, while
// "Done." or "Stop!" stay as they are).
QString ErrorBoxText(std::string_view message);

// The application's title from the program file's name: the name up to its
// first ".", first letter unchanged and the rest in lower case
// ("/usr/bin/DeMarre.exe" gives "Demarre").
QString ApplicationTitle(const QString& programFile);

// The title of this program, from its own file.
QString ApplicationTitle();

// Shows the modal error box: stop icon, one OK button, caption the
// application's title. Returns when the user closes it.
void ShowErrorBox(QWidget* parent, std::string_view message);

// Runs a handler. An exception leaving it is shown in the error box and ends
// there; what the handler changed before it stays changed.
void RunGuarded(QWidget* parent, const std::function<void()>& handler) noexcept;

}  // namespace demarre
