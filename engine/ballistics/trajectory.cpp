#include "engine/ballistics/trajectory.h"

#include <algorithm>
#include <array>
#include <boost/math/tools/toms748_solve.hpp>
#include <boost/numeric/odeint.hpp>
#include <cmath>

#include "engine/core/units.h"

namespace demarre::engine::ballistics {
namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr double kG0 = 9.80665;
constexpr double kGravityGradient = 3.665e-6;  // m/s² per m
// A flight still in the air after this long (simulated) is a fault of the
// inputs, not a trajectory.
constexpr double kMaxFlightTime = 1e5;

using State = std::array<double, 4>;  // x, y, vx, vy

bool PositiveFinite(double x) { return std::isfinite(x) && x > 0; }

}  // namespace

std::string_view Name(GravityLaw law) {
    return law == GravityLaw::constant ? "constant" : "height";
}

std::optional<GravityLaw> GravityLawByName(std::string_view name) {
    for (const GravityLaw law : kGravityLaws)
        if (Name(law) == name) return law;
    return std::nullopt;
}

double FormFactorCurve::At(double elevation) const {
    if (factors.size() == 1 || elevation <= elevations.front()) return factors.front();
    if (elevation >= elevations.back()) return factors.back();
    const std::size_t i = static_cast<std::size_t>(
        std::upper_bound(elevations.begin(), elevations.end(), elevation) - elevations.begin());
    const double t = (elevation - elevations[i - 1]) / (elevations[i] - elevations[i - 1]);
    return factors[i - 1] + t * (factors[i] - factors[i - 1]);
}

std::string CheckGun(const Gun& gun) {
    const auto fault = [](const char* what, double value, const char* unit) {
        return std::string(what) + " must be positive and finite (got " + ShortestDecimal(value) +
               (*unit ? " " : "") + unit + ")";
    };
    if (!PositiveFinite(gun.diameter)) return fault("diameter", gun.diameter, "m");
    if (!PositiveFinite(gun.mass)) return fault("weight", gun.mass, "kg");
    if (!PositiveFinite(gun.muzzleVelocity))
        return fault("muzzle velocity", gun.muzzleVelocity, "m/s");
    for (const double factor : gun.formFactor.factors)
        if (!PositiveFinite(factor)) return fault("form factor", factor, "");
    if (gun.formFactor.elevations.size() != gun.formFactor.factors.size() ||
        gun.formFactor.factors.empty())
        return "form factor: one elevation per factor";
    for (std::size_t i = 1; i < gun.formFactor.elevations.size(); ++i)
        if (!(gun.formFactor.elevations[i] > gun.formFactor.elevations[i - 1]))
            return "form factor: the elevations must increase";
    if (gun.drag.mach.empty() || gun.drag.mach.size() != gun.drag.cd.size())
        return "drag: an empty table";
    if (!PositiveFinite(gun.tolerance)) return fault("tolerance", gun.tolerance, "");
    return CheckAtmosphere(gun.atmosphere);
}

Trajectory::Trajectory(const Gun& gun)
    : gun_(gun),
      air_(gun.atmosphere),
      dragScale_(kPi / 8 * gun.diameter * gun.diameter / gun.mass) {}

std::optional<Impact> Trajectory::Fly(double elevation, double targetHeight) const {
    return Fly(elevation, targetHeight, 0, {});
}

std::optional<Impact> Trajectory::Fly(
    double elevation, double targetHeight, double interval,
    const std::function<void(const TrajectoryPoint&)>& onPoint) const {
    namespace odeint = boost::numeric::odeint;
    const double scale = dragScale_ * gun_.formFactor.At(elevation);
    const bool heightGravity = gun_.gravity == GravityLaw::height;
    std::size_t dragRow = 0;
    const auto system = [&](const State& s, State& ds, double) {
        const Air air = air_.At(s[1]);
        // A shell's speed is far from overflow or underflow: no need of hypot's care.
        const double v = std::sqrt(s[2] * s[2] + s[3] * s[3]);
        const double k = scale * gun_.drag.At(v / air.speedOfSound, dragRow) * air.density * v;
        const double g = heightGravity ? kG0 - kGravityGradient * s[1] : kG0;
        ds = {s[2], s[3], -k * s[2], -g - k * s[3]};
    };
    auto stepper = odeint::make_dense_output(gun_.tolerance, gun_.tolerance,
                                             odeint::runge_kutta_dopri5<State>());
    const double v0 = gun_.muzzleVelocity;
    // cos(π/2) is not 0 in doubles: a vertical shot must come down where it left.
    const double cosine = elevation >= kPi / 2 ? 0.0 : std::cos(elevation);
    // A first step short enough to leave the shell still in the air, however flat the shot.
    const double firstStep = std::min(1e-3, 0.5 * v0 * std::sin(elevation) / kG0);
    stepper.initialize(State{0, 0, v0 * cosine, v0 * std::sin(elevation)}, 0.0, firstStep);
    double nextPoint = 0;
    State at{};
    const auto emit = [&](double t, const State& s) { onPoint({t, s[0], s[1], s[2], s[3]}); };
    for (;;) {
        const State before = stepper.current_state();
        const auto [t0, t1] = stepper.do_step(system);
        const State& after = stepper.current_state();
        const bool crossed = before[1] > targetHeight && after[1] <= targetHeight;
        double tEnd = t1;
        if (crossed) {
            const auto height = [&](double t) {
                stepper.calc_state(t, at);
                return at[1] - targetHeight;
            };
            boost::uintmax_t iterations = 200;
            const auto [lo, hi] = boost::math::tools::toms748_solve(
                height, t0, t1, before[1] - targetHeight, after[1] - targetHeight,
                boost::math::tools::eps_tolerance<double>(), iterations);
            tEnd = after[1] == targetHeight ? t1 : (lo + hi) / 2;
        }
        if (onPoint && interval > 0)
            for (; nextPoint < tEnd; nextPoint += interval) {
                stepper.calc_state(nextPoint, at);
                emit(nextPoint, at);
            }
        if (crossed) {
            stepper.calc_state(tEnd, at);
            if (onPoint) emit(tEnd, at);
            return Impact{elevation, at[0], tEnd, std::hypot(at[2], at[3]),
                          std::atan2(-at[3], at[2])};
        }
        // Coming down below the target height without crossing it: never reached.
        if (after[3] < 0 && after[1] <= targetHeight) return std::nullopt;
        if (t1 > kMaxFlightTime || !std::isfinite(after[1])) return std::nullopt;
    }
}

}  // namespace demarre::engine::ballistics
