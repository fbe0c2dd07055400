#pragma once

#include <string>

namespace demarre {

// Fixed-point text of a result, as the fields show it: `decimals` digits after
// a "." (none for 0), at least one integer digit, left-padded with blanks to a
// width of 4, never cut. Rounding is half away from zero, judged on the
// value's exact decimal expansion after a first rounding to 18 significant
// digits (17 decimal places for values below 10), so a double such as 0.15,
// which lies just below the tie, still rounds up. printf rounds both
// differently.
std::string FormatResult(long double value, int decimals);

}  // namespace demarre
