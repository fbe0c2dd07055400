#include "ui/form1_window.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "ui/appearance.h"
#include "ui/error_box.h"
#include "ui/placement.h"

namespace demarre {

namespace {

// Looks a built control up by name; the description guarantees its class.
template <class W>
W* Named(const QHash<QString, QWidget*>& controls, const char* name) {
    return qobject_cast<W*>(controls.value(QString::fromUtf8(name)));
}

}  // namespace

Form1Window::Form1Window(QWidget* parent) : QWidget(parent) {
    Build(Form1Description());

    editBoxes_ = {std::make_unique<QtEditBox>(*Edit1), std::make_unique<QtEditBox>(*Edit2),
                  std::make_unique<QtEditBox>(*Edit3), std::make_unique<QtEditBox>(*Edit4),
                  std::make_unique<QtEditBox>(*Edit5), std::make_unique<QtEditBox>(*Edit6)};
    statusPanel_ = std::make_unique<QtStatusPanel>(StatusBar1->Panel());
    form_ = std::make_unique<TForm1>(FormControls{.Edit1 = *editBoxes_[0],
                                                  .Edit2 = *editBoxes_[1],
                                                  .Edit3 = *editBoxes_[2],
                                                  .Edit4 = *editBoxes_[3],
                                                  .Edit5 = *editBoxes_[4],
                                                  .Edit6 = *editBoxes_[5],
                                                  .Status = *statusPanel_});

    SetHandler(Handler::FormActivate, [this] { form_->FormActivate(); });
    SetHandler(Handler::Button1Click, [this] { form_->Button1Click(); });
    SetHandler(Handler::Button2Click, [this] { form_->Button2Click(); });
    SetHandler(Handler::Button3Click, [this] { form_->Button3Click(); });
    SetHandler(Handler::Button4Click, [this] { form_->Button4Click(); });

    // At start the caret is in the first field with its text selected; the
    // focus arrives when the window is first activated.
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}

Form1Window::~Form1Window() = default;

void Form1Window::Build(const WindowDescription& description) {
    setObjectName(QString::fromUtf8(description.Name));
    setWindowTitle(QString::fromUtf8(description.Caption));
    setWindowIcon(AppIcon());
    setFont(WindowFont());
    // The window's colour is the button face.
    QPalette facePalette = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        facePalette.setColor(group, QPalette::Window, facePalette.color(group, QPalette::Button));
    setPalette(facePalette);

    // The client area scrolls when the window is smaller than its controls;
    // the status bar sits below it and so stays at the bottom.
    auto* client = new QWidget;
    client->setObjectName("ClientArea");
    scrollBox_ = new QScrollArea(this);
    scrollBox_->setObjectName("ScrollBox");
    scrollBox_->setFrameShape(QFrame::NoFrame);
    scrollBox_->setFocusPolicy(Qt::NoFocus);
    scrollBox_->setWidgetResizable(true);

    QHash<QString, QWidget*> controls;
    std::vector<const ControlDescription*> tabStops;
    for (const ControlDescription& c : description.Controls) {
        const QString text = QString::fromUtf8(c.Text);
        const QRect designed(c.Left, c.Top, c.Width, c.Height);
        QWidget* widget = nullptr;
        switch (c.Class) {
            case ControlClass::Label: {
                auto* label = new QLabel(text, client);
                label->setTextFormat(Qt::PlainText);
                label->setAutoFillBackground(true);  // opaque, in the window's colour
                label->move(designed.topLeft());
                label->adjustSize();  // sized to its caption in the font we have
                widget = label;
                break;
            }
            case ControlClass::Edit: {
                auto* edit = new EditWidget(client);
                edit->setText(text);
                edit->setGeometry(designed);
                widget = edit;
                break;
            }
            case ControlClass::Button: {
                auto* button = new ButtonWidget(text, client);
                button->setGeometry(designed);
                if (c.Bold) {
                    QFont bold = font();
                    bold.setBold(true);
                    button->setFont(bold);
                }
                const Handler handler = c.OnClick;
                connect(button, &QPushButton::clicked, this, [this, handler] { Run(handler); });
                widget = button;
                break;
            }
            case ControlClass::StatusBar:
                // Docked: its designed place is the bottom edge at design size.
                widget = new StatusBarWidget(this);
                break;
        }
        widget->setObjectName(QString::fromUtf8(c.Name));
        controls.insert(widget->objectName(), widget);
        if (c.TabOrder >= 0 && widget->focusPolicy() != Qt::NoFocus) tabStops.push_back(&c);
    }

    // Tab walks the controls by their tab order and wraps.
    std::stable_sort(tabStops.begin(), tabStops.end(),
                     [](auto* a, auto* b) { return a->TabOrder < b->TabOrder; });
    for (size_t i = 1; i < tabStops.size(); ++i)
        setTabOrder(controls.value(tabStops[i - 1]->Name), controls.value(tabStops[i]->Name));

    // Assistive technology: a field is called by its label, a "Clear" button
    // by the field it clears.
    for (const ControlDescription& c : description.Controls) {
        if (c.Class != ControlClass::Label || !c.Field) continue;
        auto* label = Named<QLabel>(controls, c.Name);
        QWidget* field = controls.value(c.Field);
        label->setBuddy(field);
        field->setAccessibleName(label->text());
    }
    for (const ControlDescription& c : description.Controls) {
        if (c.Class != ControlClass::Button || !c.Field) continue;
        controls.value(c.Name)->setAccessibleName(
            tr("Clear %1").arg(controls.value(c.Field)->accessibleName()));
    }

    Label1 = Named<QLabel>(controls, "Label1");
    Label2 = Named<QLabel>(controls, "Label2");
    Label3 = Named<QLabel>(controls, "Label3");
    Label4 = Named<QLabel>(controls, "Label4");
    Label5 = Named<QLabel>(controls, "Label5");
    Label6 = Named<QLabel>(controls, "Label6");
    Edit1 = Named<QLineEdit>(controls, "Edit1");
    Edit2 = Named<QLineEdit>(controls, "Edit2");
    Edit3 = Named<QLineEdit>(controls, "Edit3");
    Edit4 = Named<QLineEdit>(controls, "Edit4");
    Edit5 = Named<QLineEdit>(controls, "Edit5");
    Edit6 = Named<QLineEdit>(controls, "Edit6");
    Button1 = Named<QPushButton>(controls, "Button1");
    Button2 = Named<QPushButton>(controls, "Button2");
    Button3 = Named<QPushButton>(controls, "Button3");
    Button4 = Named<QPushButton>(controls, "Button4");
    StatusBar1 = Named<StatusBarWidget>(controls, "StatusBar1");

    // Scroll bars appear when the area is smaller than the controls' extent.
    QRect extent;
    for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        extent |= child->geometry();
    client->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
    scrollBox_->setWidget(client);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scrollBox_, 1);
    layout->addWidget(StatusBar1);

    resize(description.ClientWidth, description.ClientHeight);
    // The designed place, unless the window would open (partly) off the
    // screen there. Before the window is shown its frame is not known; the
    // client area stands for it.
    const QPoint designed(description.Left, description.Top);
    const QScreen* screen = QGuiApplication::screenAt(designed);
    if (!screen) screen = QGuiApplication::primaryScreen();
    move(screen ? PlaceInside(QRect(designed, size()), screen->availableGeometry()) : designed);
}

void Form1Window::SetHandler(Handler event, std::function<void()> run) {
    handlers_.at(static_cast<size_t>(event)) = std::move(run);
}

void Form1Window::Run(Handler event) {
    const auto& handler = handlers_.at(static_cast<size_t>(event));
    if (handler) RunGuarded(this, handler);
}

void Form1Window::KeepOnScreen() {
    const QScreen* where = screen();
    if (!where) return;
    const QPoint placed = PlaceInside(frameGeometry(), where->availableGeometry());
    if (placed != pos()) move(placed);
}

bool Form1Window::event(QEvent* e) {
    const bool result = QWidget::event(e);
    // The frame the window system adds is known once the window is shown (or,
    // with some window managers, once it is first activated): check again
    // that the whole frame is on the screen.
    if ((e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) && !activated_)
        KeepOnScreen();
    if (e->type() == QEvent::WindowActivate && !activated_) {
        // Set first: an error box shown by the handler takes the activation
        // away and gives it back, which must not run it again.
        activated_ = true;
        Run(Form1Description().OnActivate);
    }
    return result;
}

}  // namespace demarre
