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
#include <string>

#include "cli/streams.h"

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

// Writes the answer to every row of `input` to `output`, in order. True when
// the input was read whole (rows that fail their checks included); false on
// a malformed file, after every row before the fault has been written.
bool RunCsvBatch(ByteSource& input, ByteSink& output, BatchFault& fault,
                 const BatchOptions& options = {});

}  // namespace demarre::cli
