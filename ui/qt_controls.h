#pragma once
// Our small widget layer on Qt Widgets.
//
//   Form1Window --builds--> EditWidget, ButtonWidget, QLabel, StatusBarWidget
//   TForm1 --EditBox / StatusPanel--> QtEditBox / QtStatusPanel --> those widgets
//
// The widgets carry the keyboard behaviour the window promises where Qt's
// defaults differ (selection on focus, Enter on a button); the adapters are
// the only place the solver's text and colour meet a widget.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "solver/controls.h"

class QSizeGrip;

namespace demarre {

// An edit box with no length limit that selects its whole text whenever it
// gets the focus from the keyboard or from the program. A mouse click only
// places the caret, and getting the focus back with the window keeps
// whatever selection was there.
class EditWidget : public QLineEdit {
    Q_OBJECT
public:
    explicit EditWidget(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// A push button that Enter clicks while it has the focus, as Space does. It
// is never a default button, so Enter typed elsewhere does not reach it.
class ButtonWidget : public QPushButton {
    Q_OBJECT
public:
    explicit ButtonWidget(const QString& caption, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The status bar: one sunken, left-aligned panel stretching over the whole
// width, and a size grip at the right end. Its height is fixed (17 pixels
// unless the system's status-bar font needs more) and it never takes the
// focus. Assistive technology sees it as a status bar and reads the panel's
// text.
class StatusBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatusBarWidget(QWidget* parent = nullptr);
    QLabel& Panel() const { return *panel_; }

private:
    QLabel* panel_;
    QSizeGrip* grip_;
};

// The solver's edit box over a line edit. Color paints the background
// (the palette's Base role) and leaves the text colour alone.
class QtEditBox final : public EditBox {
public:
    explicit QtEditBox(QLineEdit& edit) : edit_(edit) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;
    TColor Color() const override { return color_; }
    void SetColor(TColor color) override;

private:
    QLineEdit& edit_;
    TColor color_ = TColor::clWindow;
};

// The solver's status panel over the status bar's one panel.
class QtStatusPanel final : public StatusPanel {
public:
    explicit QtStatusPanel(QLabel& panel) : panel_(panel) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    QLabel& panel_;
};

}  // namespace demarre
