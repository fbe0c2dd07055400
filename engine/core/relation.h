#pragma once
// The general DeMarre relation
//
//     V = K · d^D · b^B / (m^M · cos^A θ)
//
// solved for any one of its six quantities from the other five, in extended
// precision. d, b, m and V are taken in the units of the K convention
// (RelationUnit), θ in radians.
//
//   Measures --(PointSolver::Solve)--> one value, or why there is none
//   Problem  --(Solve)--> the same, plus range warnings and the working

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/units.h"
#include "quantity/quantities.h"

namespace demarre::engine {

struct Exponents {
    double diameter = 0.75;  // D
    double thickness = 0.7;  // B
    double weight = 0.5;     // M
    double obliquity = 1;    // A, the power of cos θ
    bool IsClassic() const;
};

struct Settings {
    UnitSystem units = UnitSystem::metric;        // of values without a unit, and of answers
    UnitSystem kConvention = UnitSystem::metric;  // the units K is defined in
    Exponents exponents;
};

// Empty when every exponent is positive and finite; otherwise which is not.
std::string CheckExponents(const Exponents& exponents);
// The same for one exponent (`which` is diameter, thickness, weight or
// obliquity): "the thickness exponent must be positive and finite (got 0)".
std::string ExponentFault(std::string_view which, double value);

// The unit a solved `quantity` is given in under `settings`.
Unit AnswerUnit(Quantity quantity, const Settings& settings);

enum class Status {
    solved,
    invalid,         // a given value fails its physical check (`field` says which)
    no_angle,        // the plate is not perforated even at 0°
    unbounded,       // the answer does not fit a double (overflow or underflow)
    term_unbounded,  // a given value's term (d^D...) overflows or underflows (`field` says which)
};

struct PointResult {
    Status status = Status::solved;
    double value = 0;                     // in AnswerUnit; NaN unless solved
    Quantity field = Quantity::diameter;  // the invalid input, for Status::invalid
};

// Empty when `measure` is a physically meaningful value of `quantity`
// (positive and finite; an angle at least 0° and below 90°), otherwise a
// phrase such as "must be positive and finite".
std::string_view PhysicalFault(Quantity quantity, const Measure& measure);

// "weight must be positive and finite (got 0 kg)"
std::string InvalidMessage(Quantity quantity, const Measure& measure);
// The status text of an outcome other than solved (empty for solved).
std::string OutcomeMessage(const PointResult& result, Quantity unknown,
                           const std::array<Measure, kQuantityCount>& given);

// Solves one unknown point after point with fixed settings; the arithmetic
// every front end shares. Cheap to copy: give each thread its own.
class PointSolver {
public:
    PointSolver(const Settings& settings, Quantity unknown);

    // The unknown's entry of `given` is ignored.
    PointResult Solve(const std::array<Measure, kQuantityCount>& given) const;

    // The relation alone, on values already in relation units and checked.
    // Returns the unknown in relation units; NaN for no angle.
    long double SolveRelation(const std::array<long double, kQuantityCount>& r) const;

    // `measure` in the relation's unit for `quantity`.
    long double ToRelation(Quantity quantity, const Measure& measure) const;

    // Solve in pieces, for callers that share one value's work among many
    // points (a broadcast grid): Solve(given) is Answer(Combine(t)), with
    // t[q] = Term(q, given[q]) for each given quantity once all are Valid.
    //
    // The physical check (see PhysicalFault).
    bool Valid(Quantity quantity, const Measure& measure) const;
    // The factor `quantity` puts into the relation: d^D, m^M, cos^A θ or b^B
    // (remembered per thread), K or V itself; in relation units.
    long double Term(Quantity quantity, const Measure& measure) const;
    // The unknown, in relation units, from the other five terms; NaN for no angle.
    long double Combine(const std::array<long double, kQuantityCount>& terms) const;
    // The unknown given out in its answer unit, or why there is none.
    PointResult Answer(long double unknown) const;

    Quantity Unknown() const { return unknown_; }
    const Settings& GetSettings() const { return settings_; }

private:
    long double TermOfRelation(Quantity quantity, long double relation) const;

    Settings settings_;
    Quantity unknown_;
    std::array<Unit, kQuantityCount> relationUnit_;
    Unit answerUnit_;
    long double answerFactor_;  // relation unit of the unknown -> answer unit
    double maxAngle_;           // the greatest angle below 90°, in the answer unit
    // ConversionFactor from each unit to each quantity's relation unit, and
    // to degrees, worked out once: a solve is a few multiplications besides
    // its powers, and each factor is a division.
    std::array<std::array<long double, kUnitCount>, kQuantityCount> toRelation_;
    std::array<long double, kUnitCount> toDegrees_;
};

// x^y for x > 0, as e^(y ln x) in extended precision: glibc's powl spends
// twice the time on a last-bit accuracy that the double answer cannot show.
// The common exponents take exact shortcuts.
#ifdef __EMSCRIPTEN__
// The web page's C library works its 128-bit long double's expl, logl and
// sqrtl out in double precision, which would leave the page's answers a
// double's last bit away from the program's as often as not; there the
// power is worked out in those 128 bits (wide_power.h).
long double Power(long double x, long double y);
#else
inline long double Power(long double x, long double y) {
    if (y == 1) return x;
    if (y == 0.5L) return std::sqrt(x);
    return std::exp(y * std::log(x));
}
#endif

// Combine and Answer run once per point of a grid, a few multiplications
// each: defined here so that a grid's loop can take them inline.
inline long double PointSolver::Combine(const std::array<long double, kQuantityCount>& t) const {
    using Extended = long double;
    const Exponents& e = settings_.exponents;
    const Extended dT = t[Index(Quantity::diameter)], mT = t[Index(Quantity::weight)],
                   cT = t[Index(Quantity::angle)], bT = t[Index(Quantity::thickness)],
                   k = t[Index(Quantity::kfactor)], v = t[Index(Quantity::strike)];
    switch (unknown_) {
        case Quantity::strike:
            return k * dT * bT / (mT * cT);
        case Quantity::kfactor:
            return v * mT * cT / (dT * bT);
        case Quantity::thickness:
            return Power(v * mT * cT / (k * dT), 1 / Extended{e.thickness});
        case Quantity::diameter:
            return Power(v * mT * cT / (k * bT), 1 / Extended{e.diameter});
        case Quantity::weight:
            return Power(k * dT * bT / (v * cT), 1 / Extended{e.weight});
        case Quantity::angle: {
            const Extended ratio = k * dT * bT / (v * mT);
            if (!(ratio <= 1)) return std::numeric_limits<Extended>::quiet_NaN();
            return std::acos(Power(ratio, 1 / Extended{e.obliquity}));
        }
    }
    return std::numeric_limits<Extended>::quiet_NaN();
}

inline PointResult PointSolver::Answer(long double unknown) const {
    if (std::isnan(unknown))
        return {Status::no_angle, std::numeric_limits<double>::quiet_NaN(), unknown_};
    double value = static_cast<double>(unknown * answerFactor_);
    // An angle just short of 90° rounds to 90°, which no input may be: the
    // greatest double below it still perforates.
    if (unknown_ == Quantity::angle && value > maxAngle_) value = maxAngle_;
    // An angle of 0 is an answer; any other quantity must come out positive.
    const bool fits = std::isfinite(value) && (value > 0 || unknown_ == Quantity::angle);
    if (!fits) return {Status::unbounded, std::numeric_limits<double>::quiet_NaN(), unknown_};
    return {Status::solved, value, unknown_};
}

// One problem: five measures given, one left out.
struct Problem {
    std::array<std::optional<Measure>, kQuantityCount> given;
};

// The steps of a solve, in relation units.
struct Working {
    std::array<long double, kQuantityCount> relation{};  // all six, the answer included
    long double diameterTerm = 0;                        // d^D
    long double thicknessTerm = 0;                       // b^B
    long double weightTerm = 0;                          // m^M
    long double obliquityTerm = 0;                       // cos^A θ
    long double strikeBack = 0;                          // V evaluated back from all six values
    long double relativeDifference = 0;                  // of strikeBack against the strike
};

struct Solution {
    Quantity solved = Quantity::strike;
    PointResult result;
    Unit unit = Unit::none;             // of result.value
    std::string error;                  // why there is no value; empty when solved
    std::vector<std::string> warnings;  // classic-range warnings
    // All six values, the answer included as given out; filled when solved.
    std::array<Measure, kQuantityCount> values{};
    // Why there is no angle (Status::no_angle), in the answer units: at 0°
    // the shot perforates `thicknessAtZero`, and perforating the given
    // thickness at 0° needs a strike of `strikeNeeded`.
    struct NoAngle {
        double thicknessAtZero = 0;
        double thickness = 0;  // the given thickness
        double strikeNeeded = 0;
        Unit thicknessUnit = Unit::millimetre;
        Unit strikeUnit = Unit::metre_per_second;
    };
    std::optional<NoAngle> noAngle;
};

// "at 0° the shot perforates 95.1 mm; 114 mm needs a strike of 1050 m/s"
// (numbers with `digits` significant digits, six without).
std::string NoAngleExplanation(const Solution::NoAngle& why,
                               std::optional<int> digits = std::nullopt);

// The quantity left out of `problem`, when exactly one is.
std::optional<Quantity> Unknown(const Problem& problem);

// Solves `problem`, which must leave exactly one quantity out.
Solution Solve(const Problem& problem, const Settings& settings);

// The same with a solver already made for the settings and the unknown, for
// callers that solve many problems (the rows of a table); `given` holds the
// other five values.
Solution Solve(const PointSolver& solver, std::array<Measure, kQuantityCount> given);

// The steps of a solved `solution` (worked out only when someone asks).
Working WorkingOf(const Solution& solution, const Settings& settings);

// The relation rearranged so that the unknown's term stands alone, with the
// numbers put in and the answer it gives, as three lines: "√m = K·d^0.75·
// b^0.7 / (V·cos θ)", "= 2400·0.57^0.75·... ", "= 1.772, so m = 3.14 kg".
// Numbers have `digits` significant digits (six without); angles are shown
// in degrees beside radians.
std::vector<std::string> RearrangedLines(const Solution& solution, const Settings& settings,
                                         std::optional<int> digits = std::nullopt);

// The working as lines of text, as `solve --working` prints it: the inputs
// in the K convention's units, the rearranged relation, the power terms,
// the answer and the check. Numbers have `digits` significant digits (12
// without).
std::vector<std::string> WorkingLines(const Solution& solution, const Settings& settings,
                                      std::optional<int> digits = std::nullopt);

// `value` with `digits` significant digits, or `fallback` without.
std::string NumberText(long double value, std::optional<int> digits, int fallback);

// "%.6g" of a value: what a person reads.
std::string SixDigits(long double value);

}  // namespace demarre::engine
