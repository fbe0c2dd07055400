// Fuzzes the fit's reading of a CSV file and the fit itself:
//  - they never crash (the sanitizers watch);
//  - every data record is kept, skipped with a reason, or a blank line;
//  - a fit that succeeds used every kept row, and its residual table has one
//    row per kept row, in order.
// The first byte picks the unit system, the K convention and the free
// exponents.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/csv_reader.h"
#include "cli/streams.h"
#include "engine/fit.h"

using namespace demarre;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    cli::MemorySource source(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), 1 + options % 7);
    cli::CsvReader reader(source, 64);
    engine::FitTable table(options & 1 ? engine::UnitSystem::imperial : engine::UnitSystem::metric);
    bool header = true;
    std::int64_t records = 0, skipped = 0, blank = 0;
    std::string error;
    for (;;) {
        const cli::CsvReader::Result result = reader.Next();
        if (result != cli::CsvReader::Result::Record) break;
        const auto& cells = reader.Cells();
        if (header) {
            if (!table.ReadHeader(cells, error)) {
                if (error.empty()) std::abort();
                return 0;
            }
            header = false;
            continue;
        }
        ++records;
        if (cells.size() == 1 && cells[0].empty()) {
            ++blank;
            continue;
        }
        if (!table.AddRow(cells, reader.Line()).empty()) ++skipped;
    }
    if (header) return 0;
    if (table.RowsKept() + skipped + blank != records) std::abort();

    engine::FitOptions fit;
    fit.settings.kConvention = options & 2 ? engine::UnitSystem::imperial : engine::UnitSystem::metric;
    fit.free = {(options & 4) != 0, (options & 8) != 0, (options & 16) != 0};
    const engine::FitData rows = table.Data();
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
