#pragma once
// The number grammar of the six fields, and the range test built on it.
//
// Grammar: leading spaces (only the space character), an optional sign,
// digits, an optional "." with digits, an optional exponent ("e"/"E", an
// optional sign, at least one digit), and nothing after. A mantissa without
// digits reads as zero ("." , "+.", "e5"). No tabs, hex, "inf", "nan" or
// locale separators. The value is the decimal value correctly rounded to
// extended precision, whatever the process locale.

#include <optional>
#include <string_view>

namespace demarre {

// Texts whose written exponent reaches this size are not converted: a
// positive one reads as infinity (so no range check ever accepts it), a
// negative one as zero, whatever the digits.
inline constexpr long kExponentGiveUp = 5120;

// The extended value of `text`, or nothing when the text is not a number.
std::optional<long double> ReadNumber(std::string_view text);

// OK := the text is not empty and reads as a number. Purely syntactic: a
// value far outside every range (say '1e5000') still counts as a number.
void IsNumber(std::string_view Text, bool& OK);

// Reads `Text`, rounds it to double and tests Min <= value <= Max.
// The empty text passes with Value 0 when Min <= 0. A value too large for a
// double becomes infinity here and simply fails the test.
void ReadInRange(std::string_view Text, double& Value, bool& OK, double Min, double Max);

}  // namespace demarre
