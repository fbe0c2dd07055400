#pragma once
// Guns the ballistics tests share.

#include "engine/ballistics/trajectory.h"

namespace demarre::engine::ballistics::testing {

inline constexpr double kDegree = 3.141592653589793238462643383279502884 / 180;

// No air: the vacuum parabola.
inline Gun VacuumGun(double muzzleVelocity) {
    Gun gun;
    gun.diameter = 0.1;
    gun.mass = 10;
    gun.muzzleVelocity = muzzleVelocity;
    return gun;
}

// A 16-inch, 1225 kg shell at 762 m/s on the 1938 naval drag function.
inline Gun SixteenInch(double formFactor = 1) {
    Gun gun;
    gun.diameter = 0.4064;
    gun.mass = 1225;
    gun.muzzleVelocity = 762;
    gun.drag = *FindDragTable("1938");
    gun.formFactor = {{0.0}, {formFactor}};
    return gun;
}

}  // namespace demarre::engine::ballistics::testing
