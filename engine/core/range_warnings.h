#pragma once
// The classic ranges as warnings, in the units of the request. The classic
// window accepts each quantity only in the range where the relation was
// fitted to firings; outside it an answer is an extrapolation, worth a
// warning but not a refusal. K has such a range only with the classic
// exponents, in either convention (PlausibleKRange).

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/k_convention.h"
#include "engine/core/relation.h"
#include "engine/core/units.h"
#include "quantity/quantities.h"

namespace demarre::engine {

class ClassicRanges {
public:
    explicit ClassicRanges(const Settings& settings);

    // Whether `measure`, a value of `quantity` in any unit, lies outside its
    // classic range (never for a K without a plausible range, nor for a
    // value that fails its physical check: that one is invalid).
    bool Outside(Quantity quantity, const Measure& measure) const;

    // "thickness 0.5 in is outside the classic range 0.787402 to 11.811 in,
    // where the relation was fitted: an extrapolation"; empty when inside.
    std::string Warning(Quantity quantity, const Measure& measure) const;

    // The warnings of all six values of a solved point, in their order.
    std::vector<std::string> Warnings(const std::array<Measure, kQuantityCount>& values) const;

    // A table's warnings cell: "angle outside 0 to 45 deg; strike outside
    // 200 to 1200 m/s" for the quantities flagged in `outside` (as Outside
    // found them); nothing when none is.
    void AppendNotes(const std::array<bool, kQuantityCount>& outside, std::string& out) const;

private:
    // "0.787402 to 11.811 in"
    const std::string& RangeText(Quantity quantity) const;

    Settings settings_;
    // Per quantity: the classic limits in the unit of the request, and
    // whether there are any.
    std::array<std::optional<std::array<long double, 2>>, kQuantityCount> limits_;
    // From each unit to each quantity's classic unit, worked out once: a
    // sweep checks every point.
    std::array<std::array<long double, kUnitCount>, kQuantityCount> toClassic_{};
    // RangeText's, written at its first call: a table of rows may warn at
    // every row, while rows that switch K convention build ranges anew.
    mutable std::array<std::string, kQuantityCount> rangeTexts_;
};

// The ranges of `settings`, kept from the last call on this thread: a table
// of rows solves every row under the same settings, and working the ranges
// out (K's by powers) would cost more than the solve.
const ClassicRanges& ClassicRangesFor(const Settings& settings);

}  // namespace demarre::engine
