#pragma once
// Rows of a CSV file solved through the general relation (`solve --csv`):
//
//   bytes --(CsvReader)--> cells --(engine::RowSolver)--> solution
//     --(CSV row or JSON line, OutputBuffer)--> bytes
//
// on the classic batch's streaming and threads (StreamRows). The output is
// the input's columns untouched, then one column per quantity a row may
// solve, named with its answer unit ("thickness_in"; the input's own column
// of that very name is filled in place instead), then "status" and
// "warnings" (or the input's own columns of those names). With `json`, one
// JSON object per row instead (JSON Lines).

#include "cli/batch.h"
#include "engine/core/row_solve.h"

namespace demarre::cli {

struct RowBatchOptions {
    engine::RowDefaults defaults;
    bool json = false;
    BatchOptions batch;
};

// As RunCsvBatch: true when the input was read whole (rows that have no
// answer included), false with `fault` set otherwise.
bool RunRowBatch(ByteSource& input, ByteSink& output, BatchFault& fault,
                 const RowBatchOptions& options);

}  // namespace demarre::cli
