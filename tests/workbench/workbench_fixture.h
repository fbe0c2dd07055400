#pragma once
// One workbench window per test, shown and active on the offscreen
// platform, with its settings kept in a private folder; and the ways a
// person works it: typing into a field, picking from a selector by
// keyboard, clicking, and reading what the window shows.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "tests/support/keys.h"
#include "workbench/csv_table_model.h"
#include "workbench/fit_tab.h"
#include "workbench/main_window.h"
#include "workbench/recompute.h"
#include "workbench/tab.h"

namespace demarre::testing {

// A table as the CSV it holds, header first, every cell to full precision
// (what Copy and Export take; the display may round).
inline QString Cells(const QAbstractItemModel* model) {
    QString text;
    for (int c = 0; c < model->columnCount(); ++c)
        text += (c ? "," : "") + model->headerData(c, Qt::Horizontal).toString();
    text += "\n";
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c)
            text += (c ? "," : "") + workbench::ExactText(model->index(r, c));
        text += "\n";
    }
    return text;
}

// Keeps QSettings away from the person's own configuration.
inline void UsePrivateSettings(const QTemporaryDir& dir) {
    QCoreApplication::setOrganizationName("demarre-tests");
    QCoreApplication::setApplicationName("demarre-workbench-tests");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings().clear();
}

class Workbench {
public:
    explicit Workbench(const QString& file = {})
        : window(std::make_unique<workbench::MainWindow>(file)) {}

    bool Show() {
        window->show();
        return QTest::qWaitForWindowActive(window.get());
    }

    template <class W = QWidget>
    W* Find(const char* name) const {
        auto* widget = window->findChild<W*>(name);
        if (!widget) qFatal("no control named %s", name);
        return widget;
    }
    // The control a screen reader announces as `name`.
    QWidget* Accessible(const QString& name) const {
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->accessibleName() == name) return widget;
        return nullptr;
    }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
    QString Text(const char* name) const {
        QWidget* widget = Find(name);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
        if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
        if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
        qFatal("%s shows no text", name);
    }
    QString Result() const { return Text("result"); }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        PressKey(window.get(), key, modifiers);
    }
    void Type(const QString& text) { TypeText(window.get(), text); }
    // Replaces a field's text as a person does: click, select all, type.
    void Enter(const char* edit, const QString& text) { EnterText(window.get(), Edit(edit), text); }
    // Picks the entry of a selector that starts with `start`, by keyboard:
    // Home, then Down until it shows.
    void Pick(const char* combo, const QString& start) {
        auto* box = Find<QComboBox>(combo);
        box->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Home);
        for (int i = 0; i < box->count() && !box->currentText().startsWith(start); ++i)
            Press(Qt::Key_Down);
        if (!box->currentText().startsWith(start))
            qFatal("%s offers nothing like %s", combo, qPrintable(start));
    }
    void Click(const char* button) {
        QTest::mouseClick(Find<QAbstractButton>(button), Qt::LeftButton);
    }
    QString Title() const { return window->windowTitle(); }
    // Waits for the Fit tab's read in progress, if any, to end (it reads on
    // a thread of its own); false when it does not within the time.
    bool FitSettled(int milliseconds = 30000) const {
        const auto* tab = window->findChild<workbench::FitTab*>();
        return QTest::qWaitFor([tab] { return !tab->Reading(); }, milliseconds);
    }
    // Waits until every tab is idle: no table is being worked out off the
    // interface thread or waits to be, a stale one included, each shows the
    // newest, and the Fit tab reads nothing. False when that takes longer
    // than `timeout` ms.
    bool WaitUntilIdle(int timeout = 60000) const {
        const auto* fit = window->findChild<workbench::FitTab*>();
        return QTest::qWaitFor(
            [this, fit] {
                const auto all = window->findChildren<workbench::Recompute*>();
                return !fit->Reading() &&
                       std::all_of(all.begin(), all.end(),
                                   [](const workbench::Recompute* r) { return r->Idle(); });
            },
            timeout);
    }

    std::unique_ptr<workbench::MainWindow> window;
};

// What a message box showed before the test answered it.
struct SeenBox {
    bool shown = false;
    QString title, text;
};

// Answers the next modal message box with `button` once it is up.
inline void AnswerNextBox(SeenBox& seen, QMessageBox::StandardButton button = QMessageBox::Ok) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&seen, poll, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(10, *poll);
            return;
        }
        seen = {true, box->windowTitle(), box->text()};
        QTest::mouseClick(box->button(button), Qt::LeftButton);
        *poll = nullptr;  // break the cycle
    };
    QTimer::singleShot(0, *poll);
}

}  // namespace demarre::testing
