#include "workbench/document.h"

#include <QFile>
#include <QSaveFile>

namespace demarre::workbench {
namespace {

// Far more than any study; a bigger file is not one.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

}  // namespace

void Document::Changed() {
    emit edited();
    SetState(path_, true);
}

QString Document::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    if (file.size() > kMaxFileSize) return tr("the file is larger than 16 MiB");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return file.errorString();
    std::string error;
    auto scenario = engine::ReadScenario(std::string_view(bytes.constData(), bytes.size()), error);
    if (!scenario) return QString::fromStdString(error);
    scenario_ = std::move(*scenario);
    emit replaced();
    SetState(path, false);
    return {};
}

QString Document::Save(const QString& path) {
    // Written beside and renamed over: a failed save leaves the old file whole.
    QSaveFile file(path);
    const std::string text = engine::WriteScenario(scenario_);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        return file.errorString();
    SetState(path, false);
    return {};
}

void Document::Reset() {
    scenario_ = {};
    emit replaced();
    SetState({}, false);
}

void Document::SetState(const QString& path, bool modified) {
    if (path == path_ && modified == modified_) return;
    path_ = path;
    modified_ = modified;
    emit stateChanged();
}

}  // namespace demarre::workbench
