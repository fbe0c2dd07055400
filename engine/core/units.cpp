/*
 * Turns written values into numbers with units and converts between units by way of one table that
 * gives every unit's size in its kind's base unit. Text that ReadShortDecimal declines goes to
 * NumberLength, which measures the numeric prefix, and then to Convert, which reads exactly that
 * prefix; ParseMeasure matches whatever follows against the table's symbols. Conversions are
 * ratios of two table entries, kept in long double. Nothing here holds mutable state, so the
 * functions can be called in any order.
 */
#include "engine/core/units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/shortest.h"

namespace demarre::engine {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Indexed by Unit.
constexpr std::array<UnitInfo, kUnitCount> kUnits = {{
    {Unit::none, "", "", Kind::factor, 1},
    {Unit::millimetre, "mm", "mm", Kind::length, 0.001L},
    {Unit::centimetre, "cm", "cm", Kind::length, 0.01L},
    {Unit::decimetre, "dm", "dm", Kind::length, 0.1L},
    {Unit::metre, "m", "m", Kind::length, 1},
    {Unit::inch, "in", "in", Kind::length, 0.0254L},
    {Unit::kilogram, "kg", "kg", Kind::mass, 1},
    {Unit::gram, "g", "g", Kind::mass, 0.001L},
    {Unit::pound, "lb", "lb", Kind::mass, 0.45359237L},
    {Unit::degree, "deg", "deg", Kind::angle, kPi / 180},
    {Unit::radian, "rad", "rad", Kind::angle, 1},
    {Unit::metre_per_second, "m/s", "m_s", Kind::speed, 1},
    {Unit::foot_per_second, "ft/s", "ft_s", Kind::speed, 0.3048L},
}};

// Both lookups pass through this test, so "5 dm" is refused as an unknown unit although Info and
// ConversionFactor handle the decimetre like any other.
bool Offered(const UnitInfo& info) {
    return info.unit != Unit::none && info.unit != Unit::decimetre;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of `text`: [+-]digits[.digits]
// [e[+-]digits], at least one mantissa digit; 0 when there is none.
std::size_t NumberLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers while
    // "." and "+" are not.
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // j looks ahead and i follows only once an exponent digit is found: "1.5e3" gives 5, while
        // "5e+" stays at 1.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t start = j;
        while (j < text.size() && IsDigit(text[j])) ++j;
        if (j > start) i = j;  // "5e" leaves the "e" to be read as a unit
    }
    return i;
}

// The double nearest the decimal `text` (as NumberLength accepts it).
double Convert(std::string_view text) {
    // front() needs a non-empty text, which both callers ensure by checking NumberLength first.
    // The sign is taken off here and put back at the end, so "-0" yields negative zero.
    const bool negative = text.front() == '-';
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    double value = 0;
    if (ReadDouble(text.data(), text.data() + text.size(), value) ==
        std::errc::result_out_of_range) {
        // Decide by the written exponent whether it overflowed or underflowed.
        const std::size_t e = text.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::string_view KindName(Kind kind) {
    switch (kind) {
        case Kind::length:
            return "length";
        case Kind::mass:
            return "mass";
        case Kind::angle:
            return "angle";
        case Kind::speed:
            return "speed";
        // Without a default label a compiler can warn when a new Kind is not handled here.
        case Kind::factor:
            break;
    }
    return "factor";
}

}  // namespace

// Indexes without a bounds check, so the table's rows must stay in the order of Unit's
// enumerators. A new unit needs a row at its own position and a larger kUnitCount.
const UnitInfo& Info(Unit unit) { return kUnits[static_cast<std::size_t>(unit)]; }

std::optional<Unit> UnitBySymbol(std::string_view symbol) {
    for (const UnitInfo& info : kUnits)
        if (Offered(info) && info.symbol == symbol) return info.unit;
    return std::nullopt;
}

// Case matters here, so FitTable::ReadHeader lowers the header before it asks.
std::optional<Unit> UnitByColumnSuffix(std::string_view suffix) {
    for (const UnitInfo& info : kUnits)
        if (Offered(info) && info.columnSuffix == suffix) return info.unit;
    return std::nullopt;
}

// For inches to decimetres the factor is 0.0254 / 0.1 = 0.254, so 16 in becomes 4.064 dm. The
// kinds are not compared, so the caller must pass two units of the same kind.
long double ConversionFactor(Unit from, Unit to) {
    if (from == to) return 1;
    return Info(from).inBase / Info(to).inBase;
}

std::string_view Name(UnitSystem system) {
    return system == UnitSystem::metric ? "metric" : "imperial";
}

std::optional<UnitSystem> UnitSystemByName(std::string_view name) {
    if (name == "metric") return UnitSystem::metric;
    if (name == "imperial") return UnitSystem::imperial;
    return std::nullopt;
}

Unit DefaultUnit(Kind kind, UnitSystem system) {
    const bool metric = system == UnitSystem::metric;
    switch (kind) {
        case Kind::length:
            return metric ? Unit::millimetre : Unit::inch;
        case Kind::mass:
            return metric ? Unit::kilogram : Unit::pound;
        case Kind::angle:
            return Unit::degree;
        case Kind::speed:
            return metric ? Unit::metre_per_second : Unit::foot_per_second;
        case Kind::factor:
            break;
    }
    return Unit::none;
}

// Angles are in radians because the logarithms are taken of std::cos. Metric lengths differ from
// the default too: 100 mm enters the relation as 1.
Unit RelationUnit(Kind kind, UnitSystem kConvention) {
    if (kind == Kind::angle) return Unit::radian;
    if (kind == Kind::length && kConvention == UnitSystem::metric) return Unit::decimetre;
    return DefaultUnit(kind, kConvention);
}

std::optional<double> ParseNumber(std::string_view text) {
    // Most cells: read at once, without looking for a sign or an exponent.
    if (double value; ReadShortDecimal(text.data(), text.data() + text.size(), value)) return value;
    const std::size_t length = NumberLength(text);
    // The number must fill the whole text, so "12mm", "1.5e" and a trailing space are all refused;
    // callers trim first.
    if (length == 0 || length != text.size()) return std::nullopt;
    return Convert(text);
}

// The order of the checks decides which message appears: number, decimal comma, unit, then kind.
// On success `error` is left as it was.
std::optional<Measure> ParseMeasure(std::string_view text, Kind kind, Unit defaultUnit,
                                    std::string& error) {
    if (double value; ReadShortDecimal(text.data(), text.data() + text.size(), value))
        return Measure{value, defaultUnit};
    const std::size_t length = NumberLength(text);
    if (length == 0) {
        error = "'" + std::string(text) + "' is not a number";
        return std::nullopt;
    }
    Measure measure{Convert(text.substr(0, length)), defaultUnit};
    std::string_view rest = text.substr(length);
    if (rest.empty()) return measure;
    // A decimal comma, as many keyboards write it: say how to write it here
    // rather than call ",14" an unknown unit.
    if (rest.size() > 1 && rest.front() == ',' && IsDigit(rest[1])) {
        // For "3,14 in" length is 1 and the digits after the comma add 2, so the message quotes
        // "3,14" without the unit. The comma sits at index length, which is where the point
        // replaces it.
        std::string_view comma = text.substr(0, length + 1 + NumberLength(rest.substr(1)));
        std::string point(comma);
        point[length] = '.';
        error = "'" + std::string(comma) + "' has a decimal comma: write it with a point, '" +
                point + "'";
        return std::nullopt;
    }
    if (rest.front() == ' ') rest.remove_prefix(1);
    // The degree sign is how people write an angle; it means "deg".
    const std::optional<Unit> unit = UnitBySymbol(rest == "\u00b0" ? "deg" : rest);
    if (!unit) {
        // One space has been removed already, so an empty rest means the text ended in a space,
        // and a leading space means there were two or more.
        error = rest.empty() || rest.front() == ' '
                    ? "'" + std::string(text) + "' is not a number with a unit"
                    : "unknown unit '" + std::string(rest) + "'";
        return std::nullopt;
    }
    // Tested after the lookup, so an unknown unit is still reported as unknown, and before the
    // kind comparison, whose wording would not suit a factor.
    if (kind == Kind::factor) {
        error = "takes no unit (got '" + std::string(rest) + "')";
        return std::nullopt;
    }
    if (Info(*unit).kind != kind) {
        error = "'" + std::string(rest) + "' is a unit of " +
                std::string(KindName(Info(*unit).kind)) + ", not of " + std::string(KindName(kind));
        return std::nullopt;
    }
    measure.unit = *unit;
    return measure;
}

std::string ShortestDecimal(double value) {
    // The string's end comes from WriteShortest's result, not from a terminating zero.
    char buffer[kShortestChars];
    return std::string(buffer, WriteShortest(buffer, value));
}

std::string FormatNumber(double value, std::optional<int> digits) {
    if (!digits) return ShortestDecimal(value);
    char buffer[64];
    // The clamp turns 0 into 1 and 40 into 17, which keeps the output well within the buffer. The
    // g format drops trailing zeros and switches to an exponent when needed: 1234567 with 6 digits
    // prints as 1.23457e+06.
    std::snprintf(buffer, sizeof buffer, "%.*g", std::clamp(*digits, 1, kMaxDigits), value);
    return buffer;
}

}  // namespace demarre::engine
