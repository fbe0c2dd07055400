#pragma once
// The CSV batch: every data row of a CSV file is one Go on its cells.
//
//   bytes --(CsvReader)--> cells --(CellGo: the window's Go sequence)-->
//     answer --(AppendCsvCell, OutputBuffer)--> bytes
//
// The header names some of the columns diameter, weight, angle, thickness,
// kfactor and strike (any order and case; diameter and weight must be among
// them); other columns pass through. The output is the same header and rows
// plus a last column "status", or the file's own status column when it has
// one; the solved cell shows the result without its padding. Thickness,
// kfactor or strike missing from the header are added after the file's
// columns, since a row may solve for them. A blank line stays blank; a row
// wider than the header is not solved and says so in its status. One row in
// memory at a time.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/streams.h"
#include "engine/io/csv_reader.h"

namespace demarre::cli {

struct BatchFault {
    long line = 0;  // 0 when the fault is a read or write error, not the file's form
    std::string text;
    bool writeFailed = false;  // the output could not be written; `error` says why
    int error = 0;
};

struct BatchOptions {
    // Threads that answer rows. With more than one, the reading thread hands
    // them chunks of about `chunkBytes` of input and writes their answers in
    // input order: the output is the same bytes whatever the count.
    int jobs = 1;
    std::size_t chunkBytes = std::size_t{1} << 18;
};

// What a batch does with each data row: writes its answer. Each thread has
// its own.
class RowAnswerer {
public:
    virtual ~RowAnswerer() = default;
    // Writes the answer to the record `cells` that starts on `line`; `plain`
    // as CsvReader::Plain.
    virtual void Answer(const std::vector<std::string_view>& cells, bool plain, long line,
                        OutputBuffer& out) = 0;
};
using RowAnswererFactory = std::function<std::unique_ptr<RowAnswerer>()>;

// Answers every record `reader` has left (the header already read, and its
// line written to `out`) in input order, on `options.jobs` threads, each with
// an answerer from `make`; memory stays flat however long the input. True
// when the input was read whole; false with `fault` set on a malformed input
// (after every record before the fault was answered) or a failed write.
bool StreamRows(engine::CsvReader& reader, OutputBuffer& out, ByteSink& output, BatchFault& fault,
                const BatchOptions& options, const RowAnswererFactory& make);

// The header's cells, as CSV, after the byte order mark when the input had one.
void AppendHeaderCells(const std::vector<std::string_view>& header, bool byteOrderMark,
                       OutputBuffer& out);

// A cell of a row written with new text (a column below 0 replaces nothing).
struct CellReplacement {
    int column = -1;
    std::string_view text;
};

// Appends a row's first `width` cells (empty ones for a short row), those
// in `replaced` (in column order) with their new text. `plain` (as
// CsvReader::Plain) lets the row's own bytes be copied around them.
void AppendRowCells(const std::vector<std::string_view>& cells, bool plain, std::size_t width,
                    std::span<const CellReplacement> replaced, OutputBuffer& out);

// The status of a row with more cells than the header's `width`.
std::string WiderThanHeader(std::size_t cells, std::size_t width);

// Sets `fault` for a fault of the file at `line`, saying `text`; false.
bool FaultAt(BatchFault& fault, long line, std::string text);
// Reads the header row of a batch's input; false with `fault` set when the
// input is malformed or empty.
bool ReadHeaderRow(engine::CsvReader& reader, BatchFault& fault);
// Sets `fault` for a failed write of the output (errno says why); false.
bool WriteFailed(BatchFault& fault);

// Writes the answer to every row of `input` to `output`, in order. True when
// the input was read whole (rows that fail their checks included); false on
// a malformed file, after every row before the fault has been written.
bool RunCsvBatch(ByteSource& input, ByteSink& output, BatchFault& fault,
                 const BatchOptions& options = {});

}  // namespace demarre::cli
