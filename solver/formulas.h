#pragma once
// The DeMarre relation V = K * d^0.75 * b^0.7 / (sqrt(m) * cos(theta)),
// solved for each of its three free quantities. Lengths in decimetres.
//
// Exactness matters more than speed here: powers are e^(y*ln x) in extended
// precision, each named intermediate is a double (rounded when stored), the
// arithmetic within one step is extended, and the result is rounded to double.

#include "solver/working_state.h"

namespace demarre {

// Reads Diameter, Thickness, Weight, Angle, KFactor; returns m/s.
double SolveStrike(const WorkingState& s);
// Reads Diameter, Weight, Angle, KFactor, Strike; returns decimetres.
double SolveThickness(const WorkingState& s);
// Reads Diameter, Thickness, Weight, Angle, Strike.
double SolveKFactor(const WorkingState& s);

// The constants, exposed so tests can pin them.
inline constexpr long double kDegreesToRadians = 0.017453292519943295769L;
inline constexpr long double kDiameterExponent = 0.75L;
inline constexpr long double kThicknessExponent = 0.7L;
inline constexpr long double kWeightExponent = 0.5L;
inline constexpr long double kInverseThicknessExponent = 1.0L / kThicknessExponent;

}  // namespace demarre
