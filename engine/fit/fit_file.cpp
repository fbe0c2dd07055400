/*
 * Pulls CSV records through a CsvReader into a FitTable. ReadRecords runs the loop: the header
 * goes to the table first, then each record that isn't blank goes to a callback that uses it or
 * returns why not. StreamFitCsv and ReadFitCsv differ in that callback, and ReadFitCsvFile puts an
 * open descriptor under ReadFitCsv. An empty string means success; a reader error ends the read,
 * and rows delivered before it are not taken back.
 */
#include "engine/fit/fit_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace demarre::engine {

// A line of 0 drops the line part: CsvReader reports read errors that way, since they belong to no
// line.
std::string FitFileFault(const std::string& name, long line, const std::string& text) {
    return name + ": " + (line > 0 ? "line " + std::to_string(line) + ": " : "") + text;
}

// An empty line scans as one empty cell, not as none. A line holding just a comma gives two empty
// cells and so still counts as a row.
bool IsBlankRecord(std::span<const std::string_view> cells) {
    return cells.size() == 1 && cells[0].empty();
}

std::string ReadFitHeader(CsvReader& reader, const std::string& name, FitTable& table) {
    const CsvReader::Result result = reader.Next();
    // Reached when the input holds no record at all. A blank first line is a record, so it goes to
    // ReadHeader and is not passed over.
    if (result == CsvReader::Result::End) return name + ": no header";
    if (result == CsvReader::Result::Error)
        return FitFileFault(name, reader.Line(), reader.ErrorText());
    std::string error;
    if (!table.ReadHeader(reader.Cells(), error)) return name + ": " + error;
    return {};
}

namespace {

// The records of a fit's file: the header to `table`, then each data row
// to `onCells`, which says why a row is skipped (empty when used).
template <typename OnCells>
std::string ReadRecords(ByteSource& source, const std::string& name, FitTable& table,
                        const FitSkipHandler& onSkip, OnCells&& onCells) {
    CsvReader reader(source);
    // Nothing is reserved by the file's size: a sparse file claims far more
    // than it holds.
    if (std::string error = ReadFitHeader(reader, name, table); !error.empty()) return error;
    for (;;) {
        const CsvReader::Result result = reader.Next();
        if (result == CsvReader::Result::End) break;
        if (result == CsvReader::Result::Error)
            return FitFileFault(name, reader.Line(), reader.ErrorText());
        // The cells are views into the reader's buffers, which the next call of Next() may move or
        // overwrite, so onCells must copy what it keeps.
        const auto& cells = reader.Cells();
        if (IsBlankRecord(cells)) continue;
        const std::string why = onCells(cells, reader.Line());
        if (!why.empty()) onSkip(reader.Line(), why);
    }
    return {};
}

}  // namespace

std::string StreamFitCsv(ByteSource& source, const std::string& name, FitTable& table,
                         const FitSkipHandler& onSkip, const FitRowHandler& onRow) {
    // One row serves the whole read, so onRow must copy whatever it needs after it returns.
    FitRow row;
    return ReadRecords(source, name, table, onSkip,
                       [&](std::span<const std::string_view> cells, long line) {
                           std::string why = table.ReadRow(cells, line, row);
                           if (why.empty()) onRow(row);
                           return why;
                       });
}

std::string ReadFitCsv(ByteSource& source, const std::string& name, FitTable& table,
                       const FitSkipHandler& onSkip) {
    return ReadRecords(source, name, table, onSkip,
                       [&](std::span<const std::string_view> cells, long line) {
                           return table.AddRow(cells, line);
                       });
}

std::string ReadFitCsvFile(const std::string& path, FitTable& table, const FitSkipHandler& onSkip,
                           bool regularOnly, ReadWatch* watch) {
    // The C library would stop at the NUL and open some other file.
    if (path.find('\0') != std::string::npos)
        return "cannot open " + path + ": the name holds a NUL byte";
    // Not blocking on a FIFO while it is told apart from a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
    if (regularOnly) {
        struct stat status {};
        // The open descriptor is checked, not the path, so the file tested is the one read even if
        // the path is replaced meanwhile.
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            const int error = errno;
            ::close(fd);
            return "cannot open " + path + ": " +
                   (S_ISREG(status.st_mode) ? std::strerror(error) : "not a regular file");
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    // FdSource does not own the descriptor, hence the close after the read.
    FdSource file(fd);
    // Declared out here because `source` refers to it after the block that fills it.
    std::optional<WatchedSource> watched;
    if (watch) {
        struct stat status {};
        // Only a regular file has a size worth posting; for a pipe fileSize keeps the value the
        // caller gave it.
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
            watch->fileSize = static_cast<std::int64_t>(status.st_size);
        watched.emplace(file, *watch);
    }
    ByteSource& source = watched ? static_cast<ByteSource&>(*watched) : file;
    std::string error = ReadFitCsv(source, path, table, onSkip);
    ::close(fd);
    return error;
}

}  // namespace demarre::engine
