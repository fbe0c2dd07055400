#pragma once
// One real window per test, shown and active on the offscreen platform, and
// the few ways a person reaches it: keys through the window, clicks on a
// control, and what the status panel and the fields show.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "tests/support/keys.h"
#include "ui/form1_window.h"

namespace demarre::testing {

class Window {
public:
    Window() : form(std::make_unique<Form1Window>()) {}

    // Shows the window and waits until it is active and its focus is set.
    bool Show() {
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }

    template <class W = QWidget>
    W* Find(const char* name) const {
        auto* widget = form->findChild<W*>(name);
        if (!widget) qFatal("no control named %s", name);
        return widget;
    }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
    QString Status() const { return Find<QLabel>("StatusPanel")->text(); }
    QColor Background(const char* edit) const {
        return Edit(edit)->palette().color(QPalette::Active, QPalette::Base);
    }

    // A key pressed and released while the window has the focus: it goes
    // through the window to the focused control, as from a keyboard.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        PressKey(form.get(), key, modifiers);
    }
    void Type(const QString& text) { TypeText(form.get(), text); }
    // Replaces a field's text the way a person would: click, select all, type.
    void Enter(const char* edit, const QString& text) { EnterText(form.get(), Edit(edit), text); }
    void Click(const char* button) { QTest::mouseClick(Button(button), Qt::LeftButton); }

    QString Focused() const {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString("(none)");
    }

    std::unique_ptr<Form1Window> form;
};

// What an error box showed before the test closed it.
struct SeenBox {
    bool shown = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*>::size_type buttons = 0;
    bool modal = false;
    QWidget* parent = nullptr;
};

// Closes the next modal message box once it is up, pressing its OK button,
// and records what it showed.
inline void CloseNextBox(SeenBox& seen) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&seen, poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(10, *poll);
            return;
        }
        seen = {true,           box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                box->isModal(), box->parentWidget()};
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        *poll = nullptr;  // break the cycle
    };
    QTimer::singleShot(0, *poll);
}

}  // namespace demarre::testing
