// Fuzzes the reader of --vary (NAME=START:STOP:STEP or NAME=V1,V2,...) and a
// sweep over what it accepts:
//  - it never crashes (the sanitizers watch), and refuses with a message;
//  - an accepted range has at least one point, its last point is the last
//    step or STOP, and its values move from START towards STOP;
//  - a short accepted axis sweeps into exactly one CSV line per point.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/sweep.h"

using namespace demarre::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const UnitSystem units = data[0] & 1 ? UnitSystem::imperial : UnitSystem::metric;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const AxisReading parse = ParseAxis(text, units);
    if (!parse.axis) {
        if (parse.fault.message.empty()) std::abort();
        return 0;
    }
    const Axis& axis = *parse.axis;
    const std::int64_t n = axis.Size();
    if (n < 1) std::abort();
    if (axis.list.empty()) {
        const double first = axis.At(0).number, last = axis.At(n - 1).number;
        if (!std::isfinite(first) || !std::isfinite(last) || first != axis.start) std::abort();
        if (n > 1) {
            const double second = axis.At(1).number;
            // Each step goes the step's way (or stays put when it is below the
            // values' resolution).
            if (axis.step > 0 ? second < first || last < first : second > first || last > first)
                std::abort();
        }
    }
    for (const Measure& m : axis.list)
        if (Info(m.unit).kind != Info(axis.quantity).kind) std::abort();

    if (n > 64) return 0;
    // Fix every other quantity but one and sweep.
    SweepSpec spec;
    spec.settings.units = units;
    const Measure fixed[] = {{57, Unit::millimetre}, {3.14, Unit::kilogram},
                             {10, Unit::degree},     {114, Unit::millimetre},
                             {2400, Unit::none},     {900, Unit::metre_per_second}};
    const Quantity unknown =
        axis.quantity == Quantity::strike ? Quantity::thickness : Quantity::strike;
    for (const Quantity q : kAllQuantities)
        if (q != axis.quantity && q != unknown) spec.fixed[Index(q)] = fixed[Index(q)];
    spec.axes = {axis};
    if (CheckSweep(spec)) std::abort();
    SweepCsv csv(spec, false);
    std::string out = csv.Header();
    std::int64_t rows = 0;
    RunSweep(spec, [&](const SweepRow& row) {
        csv.AppendRow(row, out);
        ++rows;
    });
    std::int64_t lines = 0;
    for (const char ch : out) lines += ch == '\n';
    if (rows != n || lines != n + 1) std::abort();
    return 0;
}
