#include "plot/file_output.h"

#include <QFileInfo>
#include <QSaveFile>

namespace demarre::plot {

FileOutcome WriteFileWhole(const QString& path, const QByteArray& bytes, QString& error) {
    // QSaveFile would rename its file over a device node as readily as over
    // a file (QFileInfo follows symbolic links).
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile()) {
        error = QStringLiteral("%1 is not a regular file; it is left alone").arg(path);
        return FileOutcome::notOpened;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return FileOutcome::notOpened;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        file.cancelWriting();
        return FileOutcome::notWritten;
    }
    return FileOutcome::written;
}

}  // namespace demarre::plot
