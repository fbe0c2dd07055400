// Fuzzes the reading of a user's drag table (`--drag FILE.csv`):
//  - it never crashes (the sanitizers watch);
//  - an error starts with the file's name;
//  - a table read has strictly increasing Mach numbers and finite
//    coefficients at least 0, and looking a coefficient up anywhere gives one
//    between the table's least and greatest.
// The first byte sets how many bytes each read hands over.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ballistics/drag.h"

using namespace demarre::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    MemorySource source(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                        1 + data[0] % 7);
    ballistics::DragTable table;
    const std::string error = ballistics::ReadDragCsv(source, "input", table);
    if (!error.empty()) {
        if (error.rfind("input: ", 0) != 0) std::abort();
        return 0;
    }
    if (table.mach.empty() || table.mach.size() != table.cd.size()) std::abort();
    for (std::size_t i = 0; i < table.mach.size(); ++i) {
        if (!std::isfinite(table.cd[i]) || table.cd[i] < 0) std::abort();
        if (i > 0 && !(table.mach[i] > table.mach[i - 1])) std::abort();
    }
    const auto [least, greatest] = std::minmax_element(table.cd.begin(), table.cd.end());
    for (const double mach :
         {-1.0, 0.0, table.mach.front(), (table.mach.front() + table.mach.back()) / 2, 1e300}) {
        const double cd = table.At(mach);
        if (!(cd >= *least && cd <= *greatest)) std::abort();
    }
    return 0;
}
