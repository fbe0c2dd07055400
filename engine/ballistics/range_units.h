#pragma once
// Units of range: metres, kilometres, yards and nautical miles, by exact
// definitions (0.9144 m per yard, 1852 m per nautical mile). Ranges are read
// as the general values are ("19600 yd", "36km"), but in these units only:
// a range is not written in millimetres.

#include <optional>
#include <string>
#include <string_view>

namespace demarre::engine::ballistics {

enum class RangeUnit { metre, kilometre, yard, nautical_mile };
inline constexpr RangeUnit kRangeUnitList[] = {RangeUnit::metre, RangeUnit::kilometre,
                                               RangeUnit::yard, RangeUnit::nautical_mile};

std::string_view Symbol(RangeUnit unit);  // "m", "km", "yd", "nmi"
double Metres(RangeUnit unit);            // the unit's size in metres
std::optional<RangeUnit> RangeUnitBySymbol(std::string_view symbol);

// A range ("19600 yd", "19600yd", "19600" in `defaultUnit`) in metres;
// nothing, with `error` completing "range: ...", when it cannot be read.
std::optional<double> ParseRange(std::string_view text, RangeUnit defaultUnit, std::string& error);

}  // namespace demarre::engine::ballistics
