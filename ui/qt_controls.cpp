#include "ui/qt_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSizeGrip>
#include <limits>

namespace demarre {

EditWidget::EditWidget(QWidget* parent) : QLineEdit(parent) {
    // Qt stops at 32767 characters by default; a field has no limit.
    setMaxLength(std::numeric_limits<int>::max());
}

void EditWidget::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            // Qt selects all only on Tab and only when nothing is selected;
            // a field takes its whole text whenever keyboard or program
            // bring the focus.
            selectAll();
            break;
        default:
            // A mouse press places the caret itself; the window coming back
            // to the front, or a popup closing, restores what was there.
            break;
    }
}

ButtonWidget::ButtonWidget(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setAutoDefault(false);
    setDefault(false);
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
    // Outside a dialog Qt's push buttons ignore Enter; ours click on it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

namespace {

QAccessibleInterface* StatusBarAccessible(const QString&, QObject* object) {
    if (auto* bar = qobject_cast<StatusBarWidget*>(object))
        return new QAccessibleWidget(bar, QAccessible::StatusBar);
    return nullptr;
}

}  // namespace

StatusBarWidget::StatusBarWidget(QWidget* parent)
    : QWidget(parent), panel_(new QLabel(this)), grip_(new QSizeGrip(this)) {
    static const bool factoryInstalled = (QAccessible::installFactory(StatusBarAccessible), true);
    (void)factoryInstalled;

    // The system's status-bar font, not the window's.
    setFont(QApplication::font("QStatusBar"));
    setFocusPolicy(Qt::NoFocus);
    panel_->setObjectName("StatusPanel");
    panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_->setLineWidth(1);
    panel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel_->setTextFormat(Qt::PlainText);
    panel_->setIndent(2);
    // A long message shows whole as far as the bar reaches; it never widens
    // the window.
    panel_->setMinimumWidth(0);
    panel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    const int height = std::max(17, panel_->fontMetrics().height() + 2 * panel_->frameWidth() + 1);
    setFixedHeight(height);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel_, 1);
    layout->addWidget(grip_, 0, Qt::AlignRight | Qt::AlignBottom);
}

std::string QtEditBox::Text() const { return edit_.text().toStdString(); }

void QtEditBox::SetText(const std::string& text) { edit_.setText(QString::fromStdString(text)); }

void QtEditBox::SetColor(TColor color) {
    color_ = color;
    const QPalette normal = QApplication::palette(&edit_);
    QPalette palette = edit_.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base,
                         color == TColor::clSilver ? QColor(192, 192, 192)
                                                   : normal.color(group, QPalette::Base));
    }
    edit_.setPalette(palette);
}

std::string QtStatusPanel::Text() const { return panel_.text().toStdString(); }

void QtStatusPanel::SetText(const std::string& text) {
    panel_.setText(QString::fromStdString(text));
}

}  // namespace demarre
