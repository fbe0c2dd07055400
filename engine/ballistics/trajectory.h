#pragma once
// The trajectory of a point mass in a vertical plane over flat ground: drag
// against the velocity, gravity down, integrated by Boost.Odeint's adaptive
// Dormand–Prince stepper with dense output; the landing (or the fall through
// a target height) is located on the dense output by TOMS 748, not at the
// last step.
//
//   Gun --(Trajectory::Fly(elevation))--> Impact: range, time, striking velocity, fall

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ballistics/atmosphere.h"
#include "engine/ballistics/drag.h"

namespace demarre::engine::ballistics {

enum class GravityLaw {
    constant,  // 9.80665 m/s²
    height,    // 9.80665 − 3.665e-6·h m/s²
};
inline constexpr GravityLaw kGravityLaws[] = {GravityLaw::constant, GravityLaw::height};
std::string_view Name(GravityLaw law);  // "constant", "height"
std::optional<GravityLaw> GravityLawByName(std::string_view name);

// A form factor that may vary with elevation: linear between the given
// elevations (radians, increasing), the end values beyond them. One entry is
// a constant form factor.
struct FormFactorCurve {
    std::vector<double> elevations{0.0};
    std::vector<double> factors{1.0};
    double At(double elevation) const;
    bool Constant() const { return factors.size() == 1; }
};

// Everything that fixes a trajectory but its elevation, in SI units.
struct Gun {
    double diameter = 0;        // m
    double mass = 0;            // kg
    double muzzleVelocity = 0;  // m/s
    DragTable drag = ConstantDrag(0);
    FormFactorCurve formFactor;
    AtmosphereSpec atmosphere;
    GravityLaw gravity = GravityLaw::constant;
    // The stepper's relative error per step (and absolute, in metres and
    // m/s): at 1e-10 halving it moves a 40 km range by well under a millimetre.
    double tolerance = 1e-10;
};

// Empty when `gun` makes physical sense; otherwise what does not, naming the
// quantity ("muzzle velocity must be positive and finite (got 0 m/s)").
std::string CheckGun(const Gun& gun);

struct Impact {
    double elevation = 0;  // rad
    double range = 0;      // m
    double time = 0;       // s
    double strike = 0;     // m/s, the speed at impact
    double fall = 0;       // rad below the horizontal
};

struct TrajectoryPoint {
    double time, x, y, vx, vy;  // s, m, m, m/s, m/s
};

class Trajectory {
public:
    explicit Trajectory(const Gun& gun);  // `gun` must pass CheckGun

    // Fired at `elevation` (radians, above 0 and at most π/2) from height 0:
    // where it comes down through `targetHeight` (m); nothing when it never
    // reaches that height.
    std::optional<Impact> Fly(double elevation, double targetHeight = 0) const;
    // The same, also handing every `interval` seconds' point (from the
    // muzzle) and the landing point to `onPoint`.
    std::optional<Impact> Fly(double elevation, double targetHeight, double interval,
                              const std::function<void(const TrajectoryPoint&)>& onPoint) const;

    const Gun& GetGun() const { return gun_; }

private:
    Gun gun_;
    Atmosphere air_;
    double dragScale_;  // (π/8)·d²/m
};

}  // namespace demarre::engine::ballistics
