// Fuzzes the conversion of typed fields when a study's units switch
// (UnitSwitch::Value and ::Axis):
//  - it never crashes (the sanitizers watch);
//  - text that reads as a value still reads after conversion, and text that
//    does not is kept as it is;
//  - converted back, the text is the one typed.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/study/unit_switch.h"

using namespace demarre::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    struct Conversion {
        Kind kind;
        Unit from, to;
    };
    static const Conversion conversions[] = {
        {Kind::length, Unit::millimetre, Unit::inch},
        {Kind::mass, Unit::kilogram, Unit::pound},
        {Kind::speed, Unit::foot_per_second, Unit::metre_per_second},
        {Kind::length, Unit::inch, Unit::centimetre},
    };
    const Conversion& c = conversions[data[0] % 4];
    const bool axis = data[0] & 4;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    UnitSwitch convert;
    const std::string there =
        axis ? convert.Axis(text, c.kind, c.from, c.to) : convert.Value(text, c.kind, c.from, c.to);
    if (!axis) {
        // Fields are read with their blanks around them trimmed.
        const auto reads = [](const std::string& field, Kind kind, Unit unit) {
            const auto first = field.find_first_not_of(" \t");
            if (first == std::string::npos) return false;
            std::string error;
            return ParseMeasure(field.substr(first, field.find_last_not_of(" \t") - first + 1),
                                kind, unit, error)
                .has_value();
        };
        const bool read = reads(text, c.kind, c.from);
        if (read && !reads(there, c.kind, c.to)) std::abort();
        if (!read && there != text) std::abort();
    }
    const std::string back = axis ? convert.Axis(there, c.kind, c.to, c.from)
                                  : convert.Value(there, c.kind, c.to, c.from);
    if (back != text) std::abort();
    return 0;
}
