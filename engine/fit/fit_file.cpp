#include "engine/fit/fit_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/io/csv_reader.h"

namespace demarre::engine {

namespace {

// The records of a fit's file: the header to `table`, then each data row
// to `onCells`, which says why a row is skipped (empty when used).
template <typename OnCells>
std::string ReadRecords(ByteSource& source, const std::string& name, FitTable& table,
                        const FitSkipHandler& onSkip, OnCells&& onCells) {
    CsvReader reader(source);
    std::string error;
    bool header = true;
    for (;;) {
        const CsvReader::Result result = reader.Next();
        if (result == CsvReader::Result::End) break;
        if (result == CsvReader::Result::Error)
            return name + ": " + (reader.Line() > 0 ? "line " + std::to_string(reader.Line()) + ": " : "") +
                   reader.ErrorText();
        const auto& cells = reader.Cells();
        if (header) {
            if (!table.ReadHeader(cells, error)) return name + ": " + error;
            header = false;
            // Nothing is reserved by the file's size: a sparse file claims
            // far more than it holds.
            continue;
        }
        if (cells.size() == 1 && cells[0].empty()) continue;  // a blank line is no row
        const std::string why = onCells(cells, reader.Line());
        if (!why.empty()) onSkip(reader.Line(), why);
    }
    if (header) return name + ": no header";
    return {};
}

}  // namespace

std::string StreamFitCsv(ByteSource& source, const std::string& name, FitTable& table,
                         const FitSkipHandler& onSkip, const FitRowHandler& onRow) {
    FitRow row;
    return ReadRecords(source, name, table, onSkip, [&](std::span<const std::string_view> cells, long line) {
        std::string why = table.ReadRow(cells, line, row);
        if (why.empty()) onRow(row);
        return why;
    });
}

std::string ReadFitCsv(ByteSource& source, const std::string& name, FitTable& table,
                       const FitSkipHandler& onSkip) {
    return ReadRecords(source, name, table, onSkip, [&](std::span<const std::string_view> cells, long line) {
        return table.AddRow(cells, line);
    });
}

std::string ReadFitCsvFile(const std::string& path, FitTable& table, const FitSkipHandler& onSkip,
                           bool regularOnly) {
    // The C library would stop at the NUL and open some other file.
    if (path.find('\0') != std::string::npos) return "cannot open " + path + ": the name holds a NUL byte";
    // Not blocking on a FIFO while it is told apart from a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
    if (regularOnly) {
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            const int error = errno;
            ::close(fd);
            return "cannot open " + path + ": " +
                   (S_ISREG(status.st_mode) ? std::strerror(error) : "not a regular file");
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    FdSource source(fd);
    std::string error = ReadFitCsv(source, path, table, onSkip);
    ::close(fd);
    return error;
}

}  // namespace demarre::engine
