// Fuzzes the reading of a published range table (`--table FILE`) and its
// interpolation:
//  - they never crash (the sanitizers watch);
//  - an error starts with the file's name;
//  - a table read has at least two rows with strictly increasing ranges, is
//    exact at every row, refuses ranges outside it, and between rows gives
//    every column between its neighbouring rows' values (no overshoot).
// The first byte picks the default range unit, the unit system and how many
// bytes each read hands over.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ballistics/published_table.h"

using namespace demarre::engine;

namespace {

bool Between(double x, double a, double b) {
    if (std::isnan(a)) return std::isnan(x);
    const double tolerance = 1e-9 * std::max(std::abs(a), std::abs(b));
    return x >= std::min(a, b) - tolerance && x <= std::max(a, b) + tolerance;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    MemorySource source(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                        1 + options % 5);
    ballistics::PublishedTable table;
    const std::string error =
        table.Read(source, "input", static_cast<ballistics::RangeUnit>(options / 8 % 4),
                   options & 4 ? UnitSystem::imperial : UnitSystem::metric);
    if (!error.empty()) {
        if (error.rfind("input: ", 0) != 0) std::abort();
        return 0;
    }
    if (table.Rows() < 2) std::abort();
    for (std::size_t i = 0; i < table.Rows(); ++i) {
        const ballistics::Impact row = table.Row(i);
        const auto at = table.At(row.range);
        if (!at || !Same(at->strike, row.strike) || !Same(at->fall, row.fall) ||
            !Same(at->time, row.time))
            std::abort();
        if (i == 0) continue;
        const ballistics::Impact before = table.Row(i - 1);
        if (!(row.range > before.range)) std::abort();
        const double middle = before.range + (row.range - before.range) / 2;
        if (!(middle > before.range && middle < row.range)) continue;
        const auto mid = table.At(middle);
        if (!mid || !Between(mid->strike, before.strike, row.strike) ||
            !Between(mid->fall, before.fall, row.fall) ||
            !Between(mid->elevation, before.elevation, row.elevation))
            std::abort();
    }
    if (table.At(std::nextafter(table.FirstRange(), -1.0)) ||
        table.At(std::nextafter(table.LastRange(), 1e308)))
        std::abort();
    return 0;
}
