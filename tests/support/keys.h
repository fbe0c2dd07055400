#pragma once
// Typing into a window as a person does, for the window tests: keys go
// through the window to whichever control has the focus.

#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <QtTest>

namespace demarre::testing {

// A key pressed and released while `window` has the focus.
inline void PressKey(QWidget* window, Qt::Key key,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

inline void TypeText(QWidget* window, const QString& text) {
    for (QChar c : text) QTest::keyClick(window->windowHandle(), c.toLatin1());
}

// Replaces a field's text: click it, select all, type (or delete).
inline void EnterText(QWidget* window, QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    PressKey(window, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        PressKey(window, Qt::Key_Delete);
    else
        TypeText(window, text);
}

}  // namespace demarre::testing
