#include "workbench/open_study.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "plot/file_output.h"

namespace demarre::workbench {
namespace {

// Far more than any study; a bigger file is not one.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

}  // namespace

void OpenStudy::Changed() {
    emit edited();
    SetState(path_, true);
}

QString OpenStudy::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    if (file.size() > kMaxFileSize) return tr("the file is larger than 16 MiB");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return file.errorString();
    std::string error;
    auto read = engine::ReadStudy(std::string_view(bytes.constData(), bytes.size()), error);
    if (!read) return QString::fromStdString(error);
    // In memory the fit's file is absolute, so the study may be saved
    // anywhere; a relative one lies beside the study's file.
    std::string& csv = read->fit.csv;
    if (!csv.empty() && QDir::isRelativePath(QString::fromStdString(csv)))
        csv = QFileInfo(path)
                  .absoluteDir()
                  .absoluteFilePath(QString::fromStdString(csv))
                  .toStdString();
    study_ = std::move(*read);
    emit replaced();
    SetState(path, false);
    return {};
}

QString OpenStudy::Save(const QString& path) {
    // The fit's file is kept relative to the study when it lies in the
    // study's folder or below, so that the two move together.
    engine::Study saved = study_;
    const QDir folder = QFileInfo(path).absoluteDir();
    const QString relative = folder.relativeFilePath(QString::fromStdString(saved.fit.csv));
    if (!saved.fit.csv.empty() && !relative.startsWith("../") && QDir::isRelativePath(relative))
        saved.fit.csv = relative.toStdString();
    const std::string text = engine::WriteStudy(saved);
    // Written beside and renamed over: a failed save leaves the old file whole.
    QString error;
    if (plot::WriteFileWhole(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                             error) != plot::FileOutcome::written)
        return error;
    SetState(path, false);
    return {};
}

void OpenStudy::Reset() {
    study_ = {};
    emit replaced();
    SetState({}, false);
}

void OpenStudy::SetState(const QString& path, bool modified) {
    if (path == path_ && modified == modified_) return;
    path_ = path;
    modified_ = modified;
    emit stateChanged();
}

}  // namespace demarre::workbench
