#include "engine/ballistics/range_units.h"

#include "engine/core/units.h"

namespace demarre::engine::ballistics {
namespace {

struct RangeUnitInfo {
    RangeUnit unit;
    std::string_view symbol;
    double metres;
};

constexpr RangeUnitInfo kRangeUnits[] = {
    {RangeUnit::metre, "m", 1},
    {RangeUnit::kilometre, "km", 1000},
    {RangeUnit::yard, "yd", 0.9144},
    {RangeUnit::nautical_mile, "nmi", 1852},
};

}  // namespace

std::string_view Symbol(RangeUnit unit) { return kRangeUnits[static_cast<int>(unit)].symbol; }
double Metres(RangeUnit unit) { return kRangeUnits[static_cast<int>(unit)].metres; }

std::optional<RangeUnit> RangeUnitBySymbol(std::string_view symbol) {
    for (const RangeUnitInfo& info : kRangeUnits)
        if (info.symbol == symbol) return info.unit;
    return std::nullopt;
}

std::optional<double> ParseRange(std::string_view text, RangeUnit defaultUnit, std::string& error) {
    // The number as the general values read it; the unit from this table.
    std::size_t end = 0;
    while (end < text.size() &&
           (std::string_view("+-.0123456789eE").find(text[end]) != std::string_view::npos))
        ++end;
    // "5e" is a number followed by a unit that starts with "e": give back the "e".
    while (end > 0 &&
           (text[end - 1] == 'e' || text[end - 1] == 'E' || text[end - 1] == '+' ||
            text[end - 1] == '-') &&
           !ParseNumber(text.substr(0, end)))
        --end;
    const std::optional<double> number = ParseNumber(text.substr(0, end));
    if (!number) {
        error = "'" + std::string(text) + "' is not a number with an optional unit";
        return std::nullopt;
    }
    std::string_view unitText = text.substr(end);
    if (unitText.starts_with(' ')) unitText.remove_prefix(1);
    RangeUnit unit = defaultUnit;
    if (!unitText.empty()) {
        const auto found = RangeUnitBySymbol(unitText);
        if (!found) {
            error = "unknown unit '" + std::string(unitText) + "' (m, km, yd or nmi)";
            return std::nullopt;
        }
        unit = *found;
    } else if (end < text.size()) {
        error = "'" + std::string(text) + "' is not a number with an optional unit";
        return std::nullopt;
    }
    return *number * Metres(unit);
}

}  // namespace demarre::engine::ballistics
