// Fuzzes solve --csv's reading of rows (column names with unit suffixes, a
// k_convention column, cells with units) and its writing, against their
// invariants:
//  - they never crash (the sanitizers watch);
//  - the output on several threads is the same bytes as on one, fault and all;
//  - a file read whole gives back, read again, its header widened by the
//    answer, status and warnings columns, and one row per record, each as
//    wide as that header (a blank line stays blank); as JSON Lines, one
//    object per line for every record that is not blank.
// The first byte picks the unit system, JSON or CSV, a K factor for every row
// and how many bytes each read hands over.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/row_batch.h"
#include "engine/io/csv_reader.h"

using namespace demarre;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

struct Run {
    std::string out;
    bool whole = false;
    long line = 0;
    std::string fault;
};

Run Solve(std::string_view input, std::size_t readSize, const cli::RowBatchOptions& options) {
    cli::MemorySource source(input, readSize);
    cli::StringSink sink;
    cli::BatchFault fault;
    Run run;
    run.whole = cli::RunRowBatch(source, sink, fault, options);
    run.out = std::move(sink.text);
    run.line = fault.line;
    run.fault = std::move(fault.text);
    return run;
}

// A record as far as the checks need it: how many cells, and whether it is a
// blank line (one empty cell, no quotes).
struct Shape {
    std::size_t cells;
    bool blank;
};

// The shapes of the records of `text`; `whole` false when it does not read whole.
std::vector<Shape> Records(std::string_view text, bool& whole) {
    cli::MemorySource source(text);
    engine::CsvReader reader(source);
    std::vector<Shape> records;
    for (;;) {
        const engine::CsvReader::Result result = reader.Next();
        if (result == engine::CsvReader::Result::End) break;
        if (result == engine::CsvReader::Result::Error) {
            whole = false;
            return records;
        }
        const auto& cells = reader.Cells();
        records.push_back({cells.size(), cells.size() == 1 && cells[0].empty() && reader.Plain()});
    }
    whole = true;
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    cli::RowBatchOptions options;
    options.defaults.settings.units =
        choice & 1 ? engine::UnitSystem::imperial : engine::UnitSystem::metric;
    options.defaults.settings.kConvention = options.defaults.settings.units;
    options.json = (choice & 2) != 0;
    if (choice & 4)
        options.defaults.values[engine::Index(engine::Quantity::kfactor)] = engine::Measure{2400};
    const std::size_t readSize = 1 + (choice >> 3) % 7;

    options.batch = {.jobs = 1, .chunkBytes = 64};
    const Run one = Solve(input, readSize, options);
    options.batch = {.jobs = 2, .chunkBytes = 64};
    const Run two = Solve(input, readSize, options);
    Check(one.out == two.out && one.whole == two.whole && one.line == two.line &&
          one.fault == two.fault);
    if (!one.whole || options.json) {
        if (options.json)
            for (std::size_t at = 0; at < one.out.size();) {
                const std::size_t end = one.out.find('\n', at);
                Check(end != std::string::npos && one.out[at] == '{' && one.out[end - 1] == '}');
                at = end + 1;
            }
        return 0;
    }

    bool inputWhole = false, outputWhole = false;
    const std::vector<Shape> in = Records(input, inputWhole);
    const std::vector<Shape> out = Records(one.out, outputWhole);
    Check(inputWhole && outputWhole && in.size() == out.size() && !out.empty());
    const std::size_t width = out[0].cells;
    Check(width >= in[0].cells);
    for (std::size_t i = 1; i < out.size(); ++i)
        Check(in[i].blank ? out[i].blank : out[i].cells == width);
    return 0;
}
