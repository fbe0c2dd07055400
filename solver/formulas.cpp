#include "solver/formulas.h"

#include <cmath>

#include "solver/recent_results.h"

namespace demarre {
namespace {

using Extended = long double;

// x^y as e^(y ln x), all in extended precision; x > 0 here.
Extended Power(Extended x, Extended y) { return std::exp(y * std::log(x)); }

// The angle in radians, stored as a double like every named intermediate.
double Radians(double angle) { return static_cast<double>(angle * kDegreesToRadians); }

// The intermediates that depend on one input alone are remembered, each call
// site with its own table (per thread).
double RememberedPower(RecentResults<double>& recent, double x, Extended y) {
    return recent.Get(x, [y](double base) { return static_cast<double>(Power(base, y)); });
}

double DiameterPower(double diameter) {
    thread_local RecentResults<double> recent;
    return RememberedPower(recent, diameter, kDiameterExponent);
}

double ThicknessPower(double thickness) {
    thread_local RecentResults<double> recent;
    return RememberedPower(recent, thickness, kThicknessExponent);
}

double WeightPower(double weight) {
    thread_local RecentResults<double> recent;
    return RememberedPower(recent, weight, kWeightExponent);
}

// cos(a) in extended, a being the angle in radians as a double; callers round
// it (or its reciprocal) to double themselves.
Extended AngleCosine(double angle) {
    thread_local RecentResults<Extended> recent;
    return recent.Get(angle, [](double degrees) { return std::cos(Extended{Radians(degrees)}); });
}

}  // namespace

double SolveStrike(const WorkingState& s) {
    const double p = DiameterPower(s.Diameter);
    const double q = ThicknessPower(s.Thickness);
    const double r = static_cast<double>(std::sqrt(Extended{s.Weight}));
    const double c = static_cast<double>(AngleCosine(s.Angle));
    return static_cast<double>((Extended{p} * q) / (Extended{r} * c) * s.KFactor);
}

double SolveThickness(const WorkingState& s) {
    const double p = DiameterPower(s.Diameter);
    const double c = static_cast<double>(AngleCosine(s.Angle));
    const double sw = static_cast<double>(std::sqrt(Extended{s.Weight}) * c);
    return static_cast<double>(
        Power(Extended{sw} * s.Strike / s.KFactor / p, kInverseThicknessExponent));
}

double SolveKFactor(const WorkingState& s) {
    const double p = DiameterPower(s.Diameter);
    const double q = ThicknessPower(s.Thickness);
    const double w = WeightPower(s.Weight);
    const double c = static_cast<double>(1 / AngleCosine(s.Angle));
    return static_cast<double>(s.Strike / ((Extended{p} * q / w) * c));
}

}  // namespace demarre
