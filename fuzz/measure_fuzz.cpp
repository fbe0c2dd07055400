// Values with units, as the general commands read them: any text is either
// refused with a reason or read into a measure that prints back to itself,
// and solving with it never ends in anything but a known outcome.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/relation.h"
#include "engine/core/units.h"

using namespace demarre::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the quantity and the unit system.
    const auto quantity = kAllQuantities[data[0] % kQuantityCount];
    const auto system = (data[0] / kQuantityCount) % 2 ? UnitSystem::imperial : UnitSystem::metric;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const Kind kind = Info(quantity).kind;
    const Unit fallback = DefaultUnit(kind, system);

    std::string error;
    const auto measure = ParseMeasure(text, kind, fallback, error);
    if (!measure) {
        if (error.empty()) std::abort();
        return 0;
    }
    // The degree sign reads as "deg"; a decimal comma is never taken.
    const std::size_t sign = text.find("\u00b0");
    if (sign != std::string_view::npos && measure->unit != Unit::degree) std::abort();
    if (text.find(',') != std::string_view::npos) std::abort();
    if (measure->unit != fallback && Info(measure->unit).kind != kind) std::abort();
    if (std::isnan(measure->number)) std::abort();

    // What it prints as reads back as the same measure.
    if (std::isfinite(measure->number)) {
        std::string again = ShortestDecimal(measure->number);
        if (measure->unit != Unit::none) again.append(" ").append(Info(measure->unit).symbol);
        std::string error2;
        const auto back = ParseMeasure(again, kind, fallback, error2);
        if (!back || back->number != measure->number || back->unit != measure->unit) std::abort();
    }

    // Solving the classic shot with this value in place gives a known outcome.
    Settings settings;
    settings.units = settings.kConvention = system;
    std::array<Measure, kQuantityCount> given = {
        Measure{57, Unit::millimetre}, Measure{3.14, Unit::kilogram},
        Measure{10, Unit::degree},     Measure{114, Unit::millimetre},
        Measure{2400, Unit::none},     Measure{900, Unit::metre_per_second}};
    given[Index(quantity)] = *measure;
    for (const Quantity unknown : kAllQuantities) {
        if (unknown == quantity) continue;
        const PointResult r = PointSolver(settings, unknown).Solve(given);
        const bool valid = PhysicalFault(quantity, *measure).empty();
        if (!valid && r.status != Status::invalid) std::abort();
        if (r.status == Status::solved && !std::isfinite(r.value)) std::abort();
        if (r.status != Status::solved && !std::isnan(r.value)) std::abort();
    }
    return 0;
}
