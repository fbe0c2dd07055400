// Fuzzes `demarre-cli fit`'s reading of a CSV on several threads: it never
// crashes (the sanitizers watch), and it hands on exactly the rows, the
// skips and the error of the one-thread reader, in the same order, each row
// with the logarithms the fit itself takes. The first byte picks the unit
// systems, the thread count, the chunk size and how many bytes each read
// hands over.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/fit_rows.h"

using namespace demarre;

namespace {

// A row's or skip's every bit, as text.
std::string Event(const engine::FitRow& row, const engine::FitLogRow& taken) {
    std::string text(reinterpret_cast<const char*>(&row), sizeof row);
    return "R" + text.append(reinterpret_cast<const char*>(&taken), sizeof taken);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const engine::UnitSystem units =
        options & 1 ? engine::UnitSystem::imperial : engine::UnitSystem::metric;
    const engine::UnitSystem convention =
        options & 2 ? engine::UnitSystem::imperial : engine::UnitSystem::metric;
    const std::size_t read = 1 + (options >> 2) % 7;

    std::vector<std::string> one, many;
    engine::MemorySource first(input, read);
    engine::FitTable table(units);
    std::optional<engine::FitLogReader> logs;
    const std::string oneError = engine::StreamFitCsv(
        first, "input", table,
        [&](std::int64_t line, const std::string& why) {
            one.push_back("S" + std::to_string(line) + why);
        },
        [&](const engine::FitRow& row) {
            if (!logs) logs.emplace(table.Units(), convention);
            one.push_back(Event(row, logs->Of(row)));
        });

    engine::MemorySource second(input, read);
    engine::FitTable again(units);
    const cli::BatchOptions batch{.jobs = 1 + (options >> 5) % 3,
                                  .chunkBytes = std::size_t{1} << (options >> 5)};
    const std::string manyError = cli::ReadFitRows(
        second, "input", again, convention, batch,
        [&](std::int64_t line, const std::string& why) {
            many.push_back("S" + std::to_string(line) + why);
        },
        [&](const engine::FitRow* row, const engine::FitLogRow& taken) {
            if (!row) std::abort();  // every row was asked for
            many.push_back(Event(*row, taken));
        },
        true);
    if (manyError != oneError || many != one) std::abort();
    return 0;
}
