#pragma once
// A fit's observations read from a CSV file, as `demarre-cli fit` and the
// workbench's Fit tab both read them:
//
//   bytes --(CsvReader)--> records --(FitTable)--> FitData, and the rows skipped with why
//
// The first record is the header; a blank line is no row; a row FitTable
// refuses is skipped and handed to `onSkip` with its line and why, in order.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/fit/fit.h"
#include "engine/io/byte_source.h"
#include "engine/io/csv_reader.h"
#include "engine/io/read_watch.h"

namespace demarre::engine {

using FitSkipHandler = std::function<void(std::int64_t line, const std::string& why)>;

using FitRowHandler = std::function<void(const FitRow& row)>;

// The pieces of these readers, for a reader that reads the rows its own way
// (`demarre-cli fit` on several threads): the header, the first record of
// `reader`, into `table` (empty, or why not); whether a record is a blank
// line, which holds no row; and a fault of the file's form (CsvReader's
// Line and ErrorText) as these readers say it.
std::string ReadFitHeader(CsvReader& reader, const std::string& name, FitTable& table);
bool IsBlankRecord(std::span<const std::string_view> cells);
std::string FitFileFault(const std::string& name, long line, const std::string& text);

// Reads `source` through `table`'s columns without keeping a row: each usable
// row goes to `onRow`, each skipped one to `onSkip`, in order. Errors as
// ReadFitCsv's. Memory stays flat however long the input.
std::string StreamFitCsv(ByteSource& source, const std::string& name, FitTable& table,
                         const FitSkipHandler& onSkip, const FitRowHandler& onRow);

// Reads `source` into `table`. Returns empty when the file was read whole,
// otherwise why not, starting with `name` ("shots.csv: line 4: ...",
// "shots.csv: no header"). Room is taken only for rows read.
std::string ReadFitCsv(ByteSource& source, const std::string& name, FitTable& table,
                       const FitSkipHandler& onSkip);

// The same for the file at `path`, named by its path in messages; a file that
// cannot be opened gives "cannot open PATH: why". With `regularOnly` (a file
// named in a study) anything but a regular file is refused without waiting:
// a FIFO would block until a writer came. With `watch`, the file's size and
// the bytes read so far are posted there, and a stop request ends the read
// with an error (the caller, which asked, knows it for a cancel).
std::string ReadFitCsvFile(const std::string& path, FitTable& table, const FitSkipHandler& onSkip,
                           bool regularOnly = false, ReadWatch* watch = nullptr);

}  // namespace demarre::engine
