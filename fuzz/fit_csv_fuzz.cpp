// Fuzzes the fit's reading of a CSV file (the reader `demarre-cli fit` and
// the workbench share) and the fit itself:
//  - they never crash (the sanitizers watch);
//  - every data line is kept or skipped with a reason, never both, and the
//    skips come in the file's order;
//  - a fit that succeeds used every kept row, and its residual table has one
//    row per kept row, in order.
// The first byte picks the unit system, the K convention, the free exponents
// and how many bytes each read hands over.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fit/fit.h"
#include "engine/fit/fit_file.h"
#include "engine/io/byte_source.h"

using namespace demarre;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    engine::MemorySource source(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                                1 + options % 7);
    engine::FitTable table(options & 1 ? engine::UnitSystem::imperial : engine::UnitSystem::metric);
    std::vector<std::int64_t> skipped;
    const std::string error =
        engine::ReadFitCsv(source, "input", table, [&](std::int64_t line, const std::string& why) {
            if (why.empty() || (!skipped.empty() && line <= skipped.back())) std::abort();
            skipped.push_back(line);
        });
    if (!error.empty()) {
        if (error.rfind("input: ", 0) != 0) std::abort();
        return 0;
    }

    const engine::FitData rows = table.Data();
    for (std::size_t i = 0; i < rows.Rows(); ++i)
        if ((i > 0 && rows.lines[i] <= rows.lines[i - 1]) ||
            std::binary_search(skipped.begin(), skipped.end(), rows.lines[i]))
            std::abort();

    engine::FitOptions fit;
    fit.settings.kConvention =
        options & 2 ? engine::UnitSystem::imperial : engine::UnitSystem::metric;
    fit.free = {(options & 4) != 0, (options & 8) != 0, (options & 16) != 0};
    const engine::FitResult result = engine::Fit(rows, fit);
    if (!result.Ok()) return 0;
    if (result.rowsUsed != table.RowsKept()) std::abort();
    std::size_t i = 0;
    engine::ForEachResidual(rows, fit, result, [&](const engine::FitResidual& row) {
        if (row.line != rows.lines[i++]) std::abort();
    });
    if (i != rows.Rows()) std::abort();
    return 0;
}
