#pragma once
// Units, unit systems and values written with a unit ("16 in", "57mm").
//
// Every conversion is one multiplication by ConversionFactor(from, to),
// computed in extended precision from exact definitions (25.4 mm per inch,
// 0.45359237 kg per pound, 0.3048 m per foot). Every front end converts
// through it, so the same value reaches the relation bit for bit whether it
// was typed with a unit, read from a CSV column or passed from Python.

#include <optional>
#include <string>
#include <string_view>

#include "quantity/quantities.h"

namespace demarre::engine {

enum class Unit {
    none,  // the K factor's
    millimetre,
    centimetre,
    decimetre,
    metre,
    inch,
    kilogram,
    gram,
    pound,
    degree,
    radian,
    metre_per_second,
    foot_per_second,
};
inline constexpr int kUnitCount = 13;

struct UnitInfo {
    Unit unit;
    std::string_view symbol;        // as written after a value: "mm", "ft/s"
    std::string_view columnSuffix;  // in CSV headers: "mm", "ft_s"
    Kind kind;
    long double inBase;  // size in metres, kilograms, radians or metres per second
};

// Every unit, including the decimetre the metric K is defined in (which is
// not offered for input).
const UnitInfo& Info(Unit unit);

// The unit written as `symbol` among those accepted on input.
std::optional<Unit> UnitBySymbol(std::string_view symbol);
// The unit whose CSV column suffix is `suffix` ("m_s"), among input units.
std::optional<Unit> UnitByColumnSuffix(std::string_view suffix);

// Multiply a value in `from` by this to get it in `to` (same kind).
long double ConversionFactor(Unit from, Unit to);

// Metric: mm, kg, degrees, m/s. Imperial: in, lb, degrees, ft/s.
enum class UnitSystem { metric, imperial };
std::string_view Name(UnitSystem system);  // "metric", "imperial"
std::optional<UnitSystem> UnitSystemByName(std::string_view name);

// The unit a value of `kind` takes when written without one, and the unit
// answers are given in.
Unit DefaultUnit(Kind kind, UnitSystem system);
// The units the relation is evaluated in for a K convention: metric K works
// in decimetres, kilograms and m/s; imperial K in inches, pounds and ft/s.
// Angles are always radians.
Unit RelationUnit(Kind kind, UnitSystem kConvention);

// A number and the unit it was written in.
struct Measure {
    double number = 0;
    Unit unit = Unit::none;
};

// Reads a decimal number ("1.5e3", optional sign) followed by an optional
// unit, directly or after one space ("°" is "deg"). A value without a unit
// takes `defaultUnit`. A decimal comma ("3,14") is refused with a message
// saying to write a point. On failure returns nothing and sets `error` to a phrase that
// completes "<quantity>: ..." (e.g. "unknown unit 'yd'"). A number too large
// for a double reads as infinity, one too small as zero: the physical checks
// then name it.
std::optional<Measure> ParseMeasure(std::string_view text, Kind kind, Unit defaultUnit,
                                    std::string& error);

// Reads a plain decimal number, as above but with no unit.
std::optional<double> ParseNumber(std::string_view text);

// The shortest decimal that reads back as the same double ("973.836291959284").
std::string ShortestDecimal(double value);

// Significant digits a reader asked for (--digits): 1 to 17.
inline constexpr int kMaxDigits = 17;
// `value` with `digits` significant digits ("973.836" for 6), or, without
// digits, the shortest decimal that reads back as the same double. Every
// front end that prints a number for reading goes through it.
std::string FormatNumber(double value, std::optional<int> digits);

}  // namespace demarre::engine
