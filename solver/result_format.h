#pragma once

#include <string>

namespace demarre {

// Fixed-point text of a result, as the fields show it: `decimals` digits after
// a "." (none for 0), at least one integer digit, left-padded with blanks to a
// width of 4, never cut. Rounding is half away from zero (printf goes to even),
// judged on the value's exact decimal expansion after a first rounding to 17
// decimal places; for values of 10 or more, to 17 places after the leading
// digit (18 significant digits). A value within that first rounding of a tie
// therefore counts as the tie and rounds up.
std::string FormatResult(long double value, int decimals);

namespace detail {
// The general path of FormatResult, from the value's exact decimal expansion.
// FormatResult takes a shortcut for the values the formulas give; this is
// exposed so tests can hold the shortcut to it.
std::string FormatResultByExpansion(long double value, int decimals);
}  // namespace detail

}  // namespace demarre
