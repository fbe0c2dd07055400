#pragma once
// The calculator's one window, built from its description:
//
//   Form1Description() --builds--> Form1Window: labels, edit boxes, buttons
//     in a scrolled client area, the status bar docked below it
//   button clicks, first activation --RunGuarded--> TForm1's handlers
//   TForm1 --QtEditBox / QtStatusPanel--> the edit boxes and status panel
//
// The window holds no arithmetic: everything behind its events is TForm1's.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "solver/form1.h"
#include "ui/form1_description.h"
#include "ui/qt_controls.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace demarre {

class Form1Window : public QWidget {
    Q_OBJECT
public:
    explicit Form1Window(QWidget* parent = nullptr);
    ~Form1Window() override;

    // The solver behind the window.
    TForm1& Form() { return *form_; }

    // Replaces what an event runs (TForm1's handler unless replaced). The
    // error box and the activation rule stay in front of it, so a test can
    // inject a failing handler and watch the window cope.
    void SetHandler(Handler event, std::function<void()> run);

protected:
    bool event(QEvent* event) override;

private:
    void Build(const WindowDescription& description);
    void Run(Handler event);
    // Moves the window inside its screen's available area if its frame is
    // not wholly there.
    void KeepOnScreen();

    // The controls, under their names in the description.
    QLabel *Label1{}, *Label2{}, *Label3{}, *Label4{}, *Label5{}, *Label6{};
    QLineEdit *Edit1{}, *Edit2{}, *Edit3{}, *Edit4{}, *Edit5{}, *Edit6{};
    QPushButton *Button1{}, *Button2{}, *Button3{}, *Button4{};
    StatusBarWidget* StatusBar1{};
    QScrollArea* scrollBox_{};  // the client area above the status bar

    // The solver's view of the window, and the solver. Declared in this
    // order so the form goes before the boxes it refers to.
    std::array<std::unique_ptr<QtEditBox>, 6> editBoxes_;
    std::unique_ptr<QtStatusPanel> statusPanel_;
    std::unique_ptr<TForm1> form_;

    std::array<std::function<void()>, 6> handlers_;  // indexed by Handler
    bool activated_ = false;  // FormActivate runs on the first activation only
};

}  // namespace demarre
