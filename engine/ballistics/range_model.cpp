#include "engine/ballistics/range_model.h"

#include <algorithm>
#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <limits>

#include "engine/core/relation.h"
#include "engine/core/units.h"

namespace demarre::engine::ballistics {
namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;
// The lowest elevation flown: at 0 the shell never leaves the ground.
constexpr double kLowestElevation = 1e-6;
// Elevations tried for the greatest range, before refining between the best
// one's neighbours. Range rises to one greatest range and falls beyond it:
// once two steps in a row fall short of the best, the steep shots past them
// (the longest flights of all) are not flown.
constexpr double kCoarseStep = 5 * kPi / 180;
// Elevations per branch that bracket a range before TOMS 748 closes in.
constexpr int kScanSteps = 16;
// The elevation of greatest range to 2^-17 of itself (about 6e-6 rad): range
// is flat there, so that moves the greatest range by well under a
// millimetre, while finer steps only follow the stepper's noise at the flat
// top.
constexpr int kMaximumBits = 18;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Solves f(x) = 0 on [a, b] where f(a) and f(b) differ in sign, to
// kImpactRootBits.
template <class F>
double Root(F f, double a, double b, double fa, double fb) {
    if (fa == 0) return a;
    if (fb == 0) return b;
    boost::uintmax_t iterations = 100;
    const auto [lo, hi] = boost::math::tools::toms748_solve(
        f, a, b, fa, fb, boost::math::tools::eps_tolerance<double>(kImpactRootBits), iterations);
    return (lo + hi) / 2;
}

}  // namespace

class RangeModel::BranchCurve final : public ImpactCurve {
public:
    BranchCurve(const RangeModel& model, Branch branch) : model_(model), branch_(branch) {}
    double First() const override {
        return branch_ == Branch::low ? kLowestElevation : MaximumElevation();
    }
    double Last() const override { return branch_ == Branch::low ? MaximumElevation() : kPi / 2; }
    std::optional<Impact> At(double elevation) const override {
        // The curve's shared end is flown once, for the maximum.
        if (model_.maximumDone_ && model_.maximum_ && elevation == model_.maximum_->elevation)
            return model_.maximum_;
        return model_.AtElevation(elevation);
    }

private:
    double MaximumElevation() const {
        const auto maximum = model_.Maximum();
        return maximum ? maximum->elevation : kNaN;
    }
    const RangeModel& model_;
    Branch branch_;
};

RangeModel::RangeModel(const Gun& gun) : trajectory_(gun) {
    curves_[0] = std::make_unique<BranchCurve>(*this, Branch::low);
    curves_[1] = std::make_unique<BranchCurve>(*this, Branch::high);
}

std::optional<Impact> RangeModel::AtElevation(double elevation) const {
    return trajectory_.Fly(elevation);
}

std::optional<Impact> RangeModel::Maximum() const {
    if (maximumDone_) return maximum_;
    maximumDone_ = true;
    double best = kNaN, bestRange = -1;
    int falls = 0;
    for (double e = kCoarseStep; e < kPi / 2 - 1e-9 && falls < 2; e += kCoarseStep) {
        const auto impact = AtElevation(e);
        if (!impact) return std::nullopt;
        if (impact->range > bestRange)
            best = e, bestRange = impact->range, falls = 0;
        else
            ++falls;
    }
    bool landed = true;
    std::optional<Impact> farthest;  // of those flown: Brent's answer is one of them
    const auto negativeRange = [&](double e) {
        const auto impact = AtElevation(e);
        landed = landed && impact.has_value();
        if (impact && (!farthest || impact->range > farthest->range)) farthest = impact;
        return impact ? -impact->range : 0.0;
    };
    boost::uintmax_t iterations = 100;
    const auto [elevation, range] = boost::math::tools::brent_find_minima(
        negativeRange, std::max(kLowestElevation, best - kCoarseStep),
        std::min(kPi / 2, best + kCoarseStep), kMaximumBits, iterations);
    (void)range;
    if (landed)
        maximum_ = farthest && farthest->elevation == elevation ? farthest : AtElevation(elevation);
    return maximum_;
}

const std::vector<Impact>& RangeModel::Scan(Branch branch) const {
    std::vector<Impact>& scan = scan_[branch == Branch::low ? 0 : 1];
    if (!scan.empty()) return scan;
    const auto maximum = Maximum();
    if (!maximum) return scan;
    const double first = branch == Branch::low ? kLowestElevation : maximum->elevation;
    const double last = branch == Branch::low ? maximum->elevation : kPi / 2;
    for (int i = 0; i <= kScanSteps; ++i) {
        const double e = i == 0            ? first
                         : i == kScanSteps ? last
                                           : first + (last - first) * i / kScanSteps;
        const auto impact = i == kScanSteps && branch == Branch::low ? maximum
                            : i == 0 && branch == Branch::high       ? maximum
                                                                     : AtElevation(e);
        if (!impact) {
            scan.clear();
            return scan;
        }
        scan.push_back(*impact);
    }
    return scan;
}

std::optional<Impact> RangeModel::AtRange(double range, Branch branch) const {
    const std::vector<Impact>& scan = Scan(branch);
    if (scan.empty() || !(range > 0)) return std::nullopt;
    for (std::size_t i = 1; i < scan.size(); ++i) {
        const Impact& a = scan[i - 1];
        const Impact& b = scan[i];
        if ((a.range - range) * (b.range - range) > 0) continue;
        bool landed = true;
        // The landing nearest the range among those flown, which close in on
        // it to the root's tolerance: no trajectory flown again at the end.
        Impact nearest = std::abs(a.range - range) <= std::abs(b.range - range) ? a : b;
        const auto miss = [&](double e) {
            const auto impact = AtElevation(e);
            landed = landed && impact.has_value();
            if (!impact) return 0.0;
            if (std::abs(impact->range - range) < std::abs(nearest.range - range))
                nearest = *impact;
            return impact->range - range;
        };
        Root(miss, a.elevation, b.elevation, a.range - range, b.range - range);
        if (!landed) return std::nullopt;
        // The range asked for: the landing differs from it only by the
        // root's tolerance, far below the integration's.
        nearest.range = range;
        return nearest;
    }
    return std::nullopt;
}

std::vector<Impact> ImpactsAlong(const ImpactCurve& curve, int points) {
    std::vector<Impact> impacts;
    const double first = curve.First(), last = curve.Last();
    for (int i = 0; i <= points; ++i)
        if (const auto impact = curve.At(first + (last - first) * i / points))
            impacts.push_back(*impact);
    return impacts;
}

const ImpactCurve& RangeModel::Curve(Branch branch) const {
    return *curves_[branch == Branch::low ? 0 : 1];
}

namespace {

// How far `gun`, with constant form factor e^logFactor, misses `point`: a
// figure that rises with the form factor. A range out of reach counts as the
// flight being all drag (time without end, no velocity).
double Miss(Gun gun, const MatchPoint& point, double logFactor) {
    gun.formFactor = FormFactorCurve{{0.0}, {std::exp(logFactor)}};
    const RangeModel model(gun);
    switch (point.kind) {
        case MatchPoint::Kind::rangeAtElevation: {
            const auto impact = model.AtElevation(point.at);
            return impact ? point.value - impact->range : kNaN;
        }
        case MatchPoint::Kind::strikeAtRange: {
            const auto impact = model.AtRange(point.at);
            return point.value - (impact ? impact->strike : 0.0);
        }
        case MatchPoint::Kind::timeAtRange: {
            const auto impact = model.AtRange(point.at);
            return impact ? impact->time - point.value : std::numeric_limits<double>::max();
        }
    }
    return kNaN;
}

std::string PointText(const MatchPoint& point) {
    switch (point.kind) {
        case MatchPoint::Kind::rangeAtElevation:
            return "a range of " + SixDigits(point.value) + " m at " +
                   SixDigits(point.at * 180 / kPi) + " deg";
        case MatchPoint::Kind::strikeAtRange:
            return "a striking velocity of " + SixDigits(point.value) + " m/s at " +
                   SixDigits(point.at) + " m";
        case MatchPoint::Kind::timeAtRange:
            return "a time of flight of " + SixDigits(point.value) + " s at " +
                   SixDigits(point.at) + " m";
    }
    return {};
}

}  // namespace

FormFactorFit FitFormFactor(const Gun& gun, const MatchPoint& point) {
    FormFactorFit fit;
    if (!(point.at > 0) || !(point.value > 0) || !std::isfinite(point.at) ||
        !std::isfinite(point.value) ||
        (point.kind == MatchPoint::Kind::rangeAtElevation && !(point.at <= kPi / 2))) {
        fit.error = "match: " + PointText(point) + " cannot be matched (values must be positive)";
        return fit;
    }
    const double lo = std::log(1e-3), hi = std::log(1e3);
    const auto miss = [&](double logFactor) { return Miss(gun, point, logFactor); };
    const double missLo = miss(lo), missHi = miss(hi);
    if (std::isnan(missLo) || std::isnan(missHi) || missLo * missHi > 0) {
        fit.error = "match: no form factor from 0.001 to 1000 gives " + PointText(point);
        return fit;
    }
    const double logFactor = Root(miss, lo, hi, missLo, missHi);
    // A step in the figure (a range just out of reach) is no match.
    const double left = miss(std::nextafter(logFactor, lo)),
                 right = miss(std::nextafter(logFactor, hi));
    if (std::abs(right - left) > 1e-6 * point.value) {
        fit.error = "match: no form factor gives " + PointText(point) +
                    " (it lies beyond the maximum range)";
        return fit;
    }
    fit.formFactor = FormFactorCurve{{0.0}, {std::exp(logFactor)}};
    return fit;
}

FormFactorFit FitFormFactorCurve(const Gun& gun, std::vector<MatchPoint> points) {
    FormFactorFit fit;
    if (points.empty()) {
        fit.error = "match: no rows";
        return fit;
    }
    std::sort(points.begin(), points.end(),
              [](const MatchPoint& a, const MatchPoint& b) { return a.at < b.at; });
    FormFactorCurve curve{{}, {}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0 && !(points[i].at > points[i - 1].at)) {
            fit.error =
                "match: two rows at the elevation " + SixDigits(points[i].at * 180 / kPi) + " deg";
            return fit;
        }
        FormFactorFit one = FitFormFactor(gun, points[i]);
        if (!one.error.empty()) return one;
        curve.elevations.push_back(points[i].at);
        curve.factors.push_back(one.formFactor.factors.front());
    }
    fit.formFactor = std::move(curve);
    return fit;
}

}  // namespace demarre::engine::ballistics
