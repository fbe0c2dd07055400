#include "engine/fit/fit_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/io/csv_reader.h"

namespace demarre::engine {

std::string ReadFitCsv(ByteSource& source, const std::string& name, FitTable& table,
                       const FitSkipHandler& onSkip, std::uint64_t bytes) {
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
            // A data row takes at least two bytes per needed cell: reserving
            // for that many rows only claims address space, and spares the
            // columns their copies as they grow.
            if (bytes > 0) table.Reserve(static_cast<std::size_t>(bytes / 8));
            continue;
        }
        if (cells.size() == 1 && cells[0].empty()) continue;  // a blank line is no row
        const std::string why = table.AddRow(cells, reader.Line());
        if (!why.empty()) onSkip(reader.Line(), why);
    }
    if (header) return name + ": no header";
    return {};
}

std::string ReadFitCsvFile(const std::string& path, FitTable& table, const FitSkipHandler& onSkip) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
    struct stat status {};
    const std::uint64_t bytes =
        ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    FdSource source(fd);
    std::string error = ReadFitCsv(source, path, table, onSkip, bytes);
    ::close(fd);
    return error;
}

}  // namespace demarre::engine
