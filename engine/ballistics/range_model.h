#pragma once
// What a gun does at each range: the landing at any elevation, the maximum
// range, the elevation for a range (low branch, or high on request), and the
// form factor that makes the gun match published figures.
//
//   Gun --(RangeModel)--> AtElevation, Maximum, AtRange(range, branch)
//   Gun + published point(s) --(FitFormFactor / FitFormFactorCurve)--> form factor

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ballistics/trajectory.h"

namespace demarre::engine::ballistics {

enum class Branch { low, high };

// A curve of impacts along one parameter: elevation for a gun's branch,
// range for a published table. Range is continuous along it, and impacts are
// found anywhere between `first` and `last`.
class ImpactCurve {
public:
    virtual ~ImpactCurve() = default;
    virtual double First() const = 0;
    virtual double Last() const = 0;
    // Nothing when no impact can be found there (which the callers report).
    virtual std::optional<Impact> At(double parameter) const = 0;
};

// Roots along a curve of impacts (an elevation for a range, a plate's limit,
// a form factor) are closed in to 2^-39 of the parameter, about 2e-12: each
// point costs a trajectory, and past the stepper's own tolerance (1e-10) the
// last bits are its noise, not the root's. A 40 km range moves by far less
// than a micrometre.
inline constexpr int kImpactRootBits = 40;

// The impacts at `points` + 1 evenly spaced parameters from First to Last
// (those where none is found left out): the curve drawn as a chart.
std::vector<Impact> ImpactsAlong(const ImpactCurve& curve, int points);

class RangeModel {
public:
    explicit RangeModel(const Gun& gun);  // `gun` must pass CheckGun
    // Its curves refer to it.
    RangeModel(const RangeModel&) = delete;
    RangeModel& operator=(const RangeModel&) = delete;

    // The landing at `elevation` (radians, in (0, π/2]); nothing when the
    // shell does not come down.
    std::optional<Impact> AtElevation(double elevation) const;
    // The landing at the elevation of greatest range (worked out once).
    std::optional<Impact> Maximum() const;
    // The landing at `range` (m) on `branch`: nothing past the maximum range.
    std::optional<Impact> AtRange(double range, Branch branch = Branch::low) const;

    // The branch as a curve of impacts along elevation (from just above 0°
    // to the maximum's elevation, or from there to 90°).
    const ImpactCurve& Curve(Branch branch) const;

    const Gun& GetGun() const { return trajectory_.GetGun(); }

private:
    class BranchCurve;
    const std::vector<Impact>& Scan(Branch branch) const;

    Trajectory trajectory_;
    mutable bool maximumDone_ = false;
    mutable std::optional<Impact> maximum_;
    mutable std::vector<Impact> scan_[2];
    std::unique_ptr<ImpactCurve> curves_[2];
};

// A published figure the gun should reproduce.
struct MatchPoint {
    enum class Kind {
        rangeAtElevation,  // `value` m of range at `at` radians of elevation
        strikeAtRange,     // `value` m/s of striking velocity at `at` m of range
        timeAtRange,       // `value` s of flight at `at` m of range
    };
    Kind kind = Kind::rangeAtElevation;
    double at = 0;
    double value = 0;
};

struct FormFactorFit {
    FormFactorCurve formFactor;  // valid when error is empty
    std::string error;
};

// The constant form factor with which `gun` matches `point` (searched from
// 0.001 to 1000); `gun`'s own form factor is ignored.
FormFactorFit FitFormFactor(const Gun& gun, const MatchPoint& point);

// A form factor varying with elevation: one fitted at each published
// (elevation, range) row, linear in elevation between them. One row gives a
// constant form factor. Rows at the same elevation are refused.
FormFactorFit FitFormFactorCurve(const Gun& gun, std::vector<MatchPoint> rangesAtElevations);

}  // namespace demarre::engine::ballistics
