/*
 * Turns exceptions into a modal message: RunGuarded calls a handler, catches what it throws and
 * hands the text to ShowErrorBox, which takes its caption from ApplicationTitle and its body from
 * ErrorBoxText.
 */
#include "ui/error_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <exception>

namespace demarre {

QString ErrorBoxText(std::string_view message) {
    QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    // The empty test comes first because back() needs at least one character.
    if (!text.isEmpty() && text.back() > QChar('.')) text += '.';
    return text;
}

QString ApplicationTitle(const QString& programFile) {
    const QString name = QFileInfo(programFile).fileName().section('.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() { return ApplicationTitle(QCoreApplication::applicationFilePath()); }

void ShowErrorBox(QWidget* parent, std::string_view message) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(message),
                    QMessageBox::Ok, parent);
    // Without this, Qt could take a message containing tags for rich text.
    box.setTextFormat(Qt::PlainText);
    box.setObjectName("ErrorBox");
    box.exec();
}

void RunGuarded(QWidget* parent, const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(parent, error.what());
    } catch (...) {
        ShowErrorBox(parent, "Unknown error");
    }
}

}  // namespace demarre
