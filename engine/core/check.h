#pragma once
// Checking a shot with all six values given: does the relation hold, and is
// the plate perforated? The strike needed to perforate the plate is the
// relation's right-hand side, K·d^D·b^B/(m^M·cos^A θ); the plate is
// perforated when the strike given reaches it. The margins say by how much,
// in thickness and in velocity.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/relation.h"

namespace demarre::engine {

struct CheckOutcome {
    std::string error;              // an invalid value; empty otherwise
    std::optional<Quantity> field;  // which, for an invalid value
    // In the answer units of the settings.
    double strike = 0;               // V given: the left-hand side
    double strikeNeeded = 0;         // the right-hand side
    double relativeDifference = 0;   // (strike − strikeNeeded) / strikeNeeded
    bool perforated = false;         // strike ≥ strikeNeeded
    double thicknessPerforated = 0;  // the thickness the given strike perforates
    double thicknessMargin = 0;      // thicknessPerforated − thickness given
    double strikeMargin = 0;         // strike − strikeNeeded
    Unit thicknessUnit = Unit::millimetre;
    Unit strikeUnit = Unit::metre_per_second;
    std::vector<std::string> warnings;  // classic-range warnings
    bool Ok() const { return error.empty(); }
};

// Checks `problem`, which gives all six values.
CheckOutcome Check(const Problem& problem, const Settings& settings);

// The outcome as lines of text, numbers with `digits` significant digits
// (six without).
std::vector<std::string> CheckLines(const CheckOutcome& outcome, std::optional<int> digits);

}  // namespace demarre::engine
