#pragma once
// A fit's CSV read on several threads, on the batch's chunks (StreamRows):
//
//   bytes --(CsvReader, cut into chunks of whole records)--> cells
//     --(FitTable::ReadRow, FitLogReader, on the workers)--> rows taken and
//     skips, in file order
//
// Workers read the chunks' rows and take their logarithms side by side; the
// rows and the skipped rows' reasons come back to the calling thread in file
// order, so what is done with them (the least squares' sums) is done as on
// one thread.

#include <functional>
#include <string>

#include "cli/batch.h"
#include "engine/fit/fit_file.h"

namespace demarre::cli {

// Each row's logarithms in the units of a K convention, and the row as read
// when asked for (null otherwise).
using FitTakenRowHandler =
    std::function<void(const engine::FitRow* row, const engine::FitLogRow& taken)>;

// As engine::StreamFitCsv, the same rows and skips in the same order and
// the same errors, with the rows read on `options.jobs` threads, each
// handed on with its logarithms in the units of `kConvention`
// (FitLogReader). `onSkip` and `onRow` are called on the calling thread.
// The rows as read come with every row when `everyRow` is set, and always
// with the first: most fits need only the logarithms, and the rows' bytes
// between the threads are much of what a row costs.
std::string ReadFitRows(ByteSource& source, const std::string& name, engine::FitTable& table,
                        engine::UnitSystem kConvention, const BatchOptions& options,
                        const engine::FitSkipHandler& onSkip, const FitTakenRowHandler& onRow,
                        bool everyRow);

}  // namespace demarre::cli
