#pragma once
// Files the user asked for (a chart, a table, a study) are written whole or
// not at all: into a new file beside the target, renamed over it once every
// byte is down, so a full disk leaves the old file as it was. Anything at the
// path that is not a regular file (a device, a FIFO, a directory, also behind
// a symbolic link) is refused and left alone.

#include <QByteArray>
#include <QString>

namespace demarre::plot {

// The values cross the plot plugin's boundary (chart/plot_plugin.h): keep them.
enum class FileOutcome {
    written = 0,
    notOpened = 1,   // refused, or the file could not be made
    notWritten = 2,  // made, but a write failed (a full disk): nothing replaced
};

// Writes `bytes` to `path`; `error` says why when the outcome is not `written`.
FileOutcome WriteFileWhole(const QString& path, const QByteArray& bytes, QString& error);

}  // namespace demarre::plot
