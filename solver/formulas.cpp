#include "solver/formulas.h"

#include <cmath>

namespace demarre {
namespace {

using Extended = long double;

// x^y as e^(y ln x), all in extended precision; x > 0 here.
Extended Power(Extended x, Extended y) { return std::exp(y * std::log(x)); }

// The angle in radians, stored as a double like every named intermediate.
double Radians(double angle) { return static_cast<double>(angle * kDegreesToRadians); }

}  // namespace

double SolveStrike(const WorkingState& s) {
    const double p = static_cast<double>(Power(s.Diameter, kDiameterExponent));
    const double q = static_cast<double>(Power(s.Thickness, kThicknessExponent));
    const double r = static_cast<double>(std::sqrt(Extended{s.Weight}));
    const double a = Radians(s.Angle);
    const double c = static_cast<double>(std::cos(Extended{a}));
    return static_cast<double>((Extended{p} * q) / (Extended{r} * c) * s.KFactor);
}

double SolveThickness(const WorkingState& s) {
    const double p = static_cast<double>(Power(s.Diameter, kDiameterExponent));
    const double a = Radians(s.Angle);
    const double c = static_cast<double>(std::cos(Extended{a}));
    const double sw = static_cast<double>(std::sqrt(Extended{s.Weight}) * c);
    return static_cast<double>(
        Power(Extended{sw} * s.Strike / s.KFactor / p, kInverseThicknessExponent));
}

double SolveKFactor(const WorkingState& s) {
    const double p = static_cast<double>(Power(s.Diameter, kDiameterExponent));
    const double q = static_cast<double>(Power(s.Thickness, kThicknessExponent));
    const double w = static_cast<double>(Power(s.Weight, kWeightExponent));
    const double a = Radians(s.Angle);
    const double c = static_cast<double>(1 / std::cos(Extended{a}));
    return static_cast<double>(s.Strike / ((Extended{p} * q / w) * c));
}

}  // namespace demarre
