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
    // Unbuffered, so that each write says what reached the file: a full
    // disk writes part of a block and says nothing of it, and a buffered
    // write would let that short count pass unseen when the buffer is
    // flushed. Writing on after a short count meets the disk's error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return FileOutcome::notOpened;
    }
    for (qsizetype written = 0; written < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            error = file.errorString();
            file.cancelWriting();
            return FileOutcome::notWritten;
        }
        written += static_cast<qsizetype>(n);
    }
    if (!file.commit()) {
        error = file.errorString();
        return FileOutcome::notWritten;
    }
    return FileOutcome::written;
}

}  // namespace demarre::plot
