#include "engine/core/relation.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

namespace demarre::engine {
namespace {

using Extended = long double;

Extended CosinePower(Extended theta, Extended y) { return Power(std::cos(theta), y); }

// Remembers the one-input terms (d^D, b^B, m^M, cos^A θ) of recently seen
// values. Tables and grids repeat their calibres, plates and angles point
// after point, while the transcendental functions are most of a solve's
// cost. A term depends only on its argument's value and the exponent, so a
// remembered term is exactly what a fresh call gives. Two slots per set: a
// new argument replaces the older of the two, so a grid's thousand angles
// cycling through do not evict one another.
//
// Values that never come back (random samples) would pay for the lookup and
// the store at every call, a fifth of the time of such a solve: after a
// window with few hits the table stands aside for a while, then tries again.
class RecentTerms {
public:
    template <class Compute>
    Extended Get(Extended argument, double exponent, Compute compute) {
        if (resting_ > 0) {
            --resting_;
            return compute(argument, Extended{exponent});
        }
        if (++calls_ == kWindow) {
            if (hits_ < kWindow / 8) resting_ = kRest;
            calls_ = hits_ = 0;
        }
        // The key is the value itself, whatever the format of long double:
        // equal arguments give equal terms (the one pair of equal values with
        // different bits, 0 and -0, is told apart by the sign).
        const bool negative = std::signbit(argument);
        // The hash only picks the set, whose slots compare the whole key:
        // the argument rounded to double tells all but near neighbours apart.
        const std::uint64_t hash = (std::bit_cast<std::uint64_t>(static_cast<double>(argument)) ^
                                    std::bit_cast<std::uint64_t>(exponent)) *
                                   0x9E3779B97F4A7C15ull;
        Set& set = sets_[hash >> (64 - kSetBits)];
        if (set.slots[0].Holds(argument, exponent, negative)) return ++hits_, set.slots[0].value;
        if (set.slots[1].Holds(argument, exponent, negative)) return ++hits_, set.slots[1].value;
        set.slots[1] = set.slots[0];
        set.slots[0] = {argument, compute(argument, Extended{exponent}), exponent, negative, true};
        return set.slots[0].value;
    }

private:
    static constexpr int kSetBits = 11;
    static constexpr std::uint32_t kWindow = 4096;
    static constexpr std::uint32_t kRest = 15 * kWindow;
    struct Slot {
        Extended argument;
        Extended value;
        double power;
        bool negative;
        bool used;
        bool Holds(Extended a, double p, bool n) const {
            return used && argument == a && power == p && negative == n;
        }
    };
    struct Set {
        std::array<Slot, 2> slots;
    };
    std::array<Set, std::size_t{1} << kSetBits> sets_;
    std::uint32_t calls_, hits_, resting_;  // zero to begin with, as calloc gives them
};

// One table per term, per thread: solvers on several threads share nothing.
struct ThreadTerms {
    RecentTerms diameter, thickness, weight, obliquity;
};

// Every thread's tables come from calloc on its first solve: fresh zero
// pages, touched only where a term lands, so a program that solves once (or a
// thread that never solves) pays nothing for the memory. Zero is an unused slot.
struct FreeTerms {
    void operator()(ThreadTerms* terms) const { std::free(terms); }
};

ThreadTerms& Terms() {
    thread_local std::unique_ptr<ThreadTerms, FreeTerms> terms;
    if (!terms) {
        terms.reset(static_cast<ThreadTerms*>(std::calloc(1, sizeof(ThreadTerms))));
        if (!terms) throw std::bad_alloc();
    }
    return *terms;
}

bool PositiveFinite(double x) { return x > 0 && std::isfinite(x); }

// The physical check, given the factor from the measure's unit to degrees.
bool Physical(Quantity quantity, double number, Extended toDegrees) {
    if (quantity != Quantity::angle) return PositiveFinite(number);
    const Extended degrees = number * toDegrees;
    return degrees >= 0 && degrees < 90;
}

std::string Printf(const char* format, Extended value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// "406.4 mm", "2400"
std::string WithUnit(Extended value, Unit unit) {
    std::string text = SixDigits(value);
    if (unit != Unit::none) text.append(" ").append(Info(unit).symbol);
    return text;
}

std::string Number(const Measure& measure) {
    std::string text = ShortestDecimal(measure.number);
    if (measure.unit != Unit::none) text.append(" ").append(Info(measure.unit).symbol);
    return text;
}

// A warning when `measure` lies outside the classic range of `quantity`.
std::optional<std::string> RangeWarning(Quantity quantity, const Measure& measure) {
    const QuantityInfo& info = Info(quantity);
    const Unit classic = info.kind == Kind::factor ? Unit::none : DefaultUnit(info.kind, UnitSystem::metric);
    const Extended value = measure.number * ConversionFactor(measure.unit, classic);
    if (value >= info.classicMin && value <= info.classicMax) return std::nullopt;
    const std::string unit = classic == Unit::none ? "" : " " + std::string(Info(classic).symbol);
    return std::string(info.name) + " " + WithUnit(value, classic) +
           " is outside the classic range " + SixDigits(info.classicMin) + " to " +
           SixDigits(info.classicMax) + unit + ", where the relation was fitted: an extrapolation";
}

}  // namespace

bool Exponents::IsClassic() const {
    return diameter == 0.75 && thickness == 0.7 && weight == 0.5 && obliquity == 1;
}

std::string CheckExponents(const Exponents& e) {
    const std::array<std::pair<const char*, double>, 4> all = {
        {{"diameter", e.diameter}, {"thickness", e.thickness}, {"weight", e.weight},
         {"obliquity", e.obliquity}}};
    for (const auto& [name, value] : all)
        if (!PositiveFinite(value))
            return std::string("the ") + name + " exponent must be positive and finite (got " +
                   ShortestDecimal(value) + ")";
    return {};
}

Unit AnswerUnit(Quantity quantity, const Settings& settings) {
    return DefaultUnit(Info(quantity).kind, settings.units);
}

std::string_view PhysicalFault(Quantity quantity, const Measure& measure) {
    if (Physical(quantity, measure.number, ConversionFactor(measure.unit, Unit::degree))) return "";
    return quantity == Quantity::angle ? "must be at least 0° and below 90°"
                                       : "must be positive and finite";
}

std::string InvalidMessage(Quantity quantity, const Measure& measure) {
    return std::string(Info(quantity).name) + " " + std::string(PhysicalFault(quantity, measure)) +
           " (got " + Number(measure) + ")";
}

std::string OutcomeMessage(const PointResult& result, Quantity unknown,
                           const std::array<Measure, kQuantityCount>& given) {
    switch (result.status) {
        case Status::solved: return {};
        case Status::invalid: return InvalidMessage(result.field, given[Index(result.field)]);
        case Status::no_angle:
            return "no angle: the plate is not perforated even at 0°";
        case Status::unbounded:
            return "the " + std::string(Info(unknown).name) + " solved does not fit a double";
    }
    return {};
}

PointSolver::PointSolver(const Settings& settings, Quantity unknown)
    : settings_(settings), unknown_(unknown) {
    for (const Quantity q : kAllQuantities)
        relationUnit_[Index(q)] = Info(q).kind == Kind::factor
                                      ? Unit::none
                                      : RelationUnit(Info(q).kind, settings.kConvention);
    answerUnit_ = AnswerUnit(unknown, settings);
    answerFactor_ = ConversionFactor(relationUnit_[Index(unknown)], answerUnit_);
    for (int u = 0; u < kUnitCount; ++u) {
        const Unit unit = static_cast<Unit>(u);
        for (const Quantity q : kAllQuantities)
            toRelation_[Index(q)][u] = ConversionFactor(unit, relationUnit_[Index(q)]);
        toDegrees_[u] = ConversionFactor(unit, Unit::degree);
    }
}

long double PointSolver::ToRelation(Quantity quantity, const Measure& measure) const {
    return measure.number * toRelation_[Index(quantity)][static_cast<int>(measure.unit)];
}

bool PointSolver::Valid(Quantity quantity, const Measure& measure) const {
    return Physical(quantity, measure.number, toDegrees_[static_cast<int>(measure.unit)]);
}

long double PointSolver::TermOfRelation(Quantity quantity, long double r) const {
    const Exponents& e = settings_.exponents;
    switch (quantity) {
        case Quantity::diameter: return Terms().diameter.Get(r, e.diameter, Power);
        case Quantity::weight: return Terms().weight.Get(r, e.weight, Power);
        case Quantity::angle: return Terms().obliquity.Get(r, e.obliquity, CosinePower);
        case Quantity::thickness: return Terms().thickness.Get(r, e.thickness, Power);
        case Quantity::kfactor:
        case Quantity::strike: break;
    }
    return r;
}

long double PointSolver::Term(Quantity quantity, const Measure& measure) const {
    return TermOfRelation(quantity, ToRelation(quantity, measure));
}

long double PointSolver::SolveRelation(const std::array<long double, kQuantityCount>& r) const {
    std::array<Extended, kQuantityCount> t{};
    for (const Quantity q : kAllQuantities)
        if (q != unknown_) t[Index(q)] = TermOfRelation(q, r[Index(q)]);
    return Combine(t);
}

PointResult PointSolver::Solve(const std::array<Measure, kQuantityCount>& given) const {
    std::array<Extended, kQuantityCount> t{};
    for (const Quantity q : kAllQuantities) {
        if (q == unknown_) continue;
        if (!Valid(q, given[Index(q)])) return {Status::invalid, std::numeric_limits<double>::quiet_NaN(), q};
        t[Index(q)] = Term(q, given[Index(q)]);
    }
    return Answer(Combine(t));
}

std::optional<Quantity> Unknown(const Problem& problem) {
    std::optional<Quantity> unknown;
    for (const Quantity q : kAllQuantities) {
        if (problem.given[Index(q)]) continue;
        if (unknown) return std::nullopt;
        unknown = q;
    }
    return unknown;
}

Solution Solve(const Problem& problem, const Settings& settings) {
    const Quantity unknown = *Unknown(problem);
    std::array<Measure, kQuantityCount> given{};
    for (const Quantity q : kAllQuantities)
        if (q != unknown) given[Index(q)] = *problem.given[Index(q)];
    return Solve(PointSolver(settings, unknown), given);
}

Solution Solve(const PointSolver& solver, std::array<Measure, kQuantityCount> given) {
    Solution solution;
    const Settings& settings = solver.GetSettings();
    const Quantity unknown = solver.Unknown();
    solution.solved = unknown;
    solution.unit = AnswerUnit(unknown, settings);
    solution.result = solver.Solve(given);
    if (solution.result.status != Status::solved) {
        solution.error = OutcomeMessage(solution.result, unknown, given);
        return solution;
    }

    given[Index(unknown)] = {solution.result.value, solution.unit};
    solution.values = given;
    const bool kfactorComparable =
        settings.exponents.IsClassic() && settings.kConvention == UnitSystem::metric;
    for (const Quantity q : kAllQuantities) {
        if (q == Quantity::kfactor && !kfactorComparable) continue;
        if (auto warning = RangeWarning(q, given[Index(q)])) solution.warnings.push_back(*warning);
    }

    return solution;
}

Working WorkingOf(const Solution& solution, const Settings& settings) {
    // With the answer as given out (rounded to double), so the check shows
    // what a reader of the answer gets.
    Working w;
    const PointSolver solver(settings, solution.solved);
    for (const Quantity q : kAllQuantities) w.relation[Index(q)] = solver.ToRelation(q, solution.values[Index(q)]);
    const Exponents& e = settings.exponents;
    w.diameterTerm = Power(w.relation[Index(Quantity::diameter)], Extended{e.diameter});
    w.thicknessTerm = Power(w.relation[Index(Quantity::thickness)], Extended{e.thickness});
    w.weightTerm = Power(w.relation[Index(Quantity::weight)], Extended{e.weight});
    w.obliquityTerm = CosinePower(w.relation[Index(Quantity::angle)], Extended{e.obliquity});
    w.strikeBack = w.relation[Index(Quantity::kfactor)] * w.diameterTerm * w.thicknessTerm /
                   (w.weightTerm * w.obliquityTerm);
    const Extended strike = w.relation[Index(Quantity::strike)];
    w.relativeDifference = (w.strikeBack - strike) / strike;
    return w;
}

std::string SixDigits(long double value) { return Printf("%.6Lg", value); }

std::vector<std::string> WorkingLines(const Solution& solution, const Settings& settings) {
    std::vector<std::string> lines;
    if (solution.result.status != Status::solved) return lines;
    const Working w = WorkingOf(solution, settings);
    const Exponents& e = settings.exponents;
    const auto full = [](Extended x) { return Printf("%.12Lg", x); };
    lines.push_back("in the units of the " + std::string(Name(settings.kConvention)) + " K:");
    for (const Quantity q : kAllQuantities) {
        const QuantityInfo& info = Info(q);
        const Unit unit = info.kind == Kind::factor ? Unit::none : RelationUnit(info.kind, settings.kConvention);
        std::string line = "  " + std::string(info.name) + " = " + full(w.relation[Index(q)]);
        if (unit != Unit::none) line.append(" ").append(Info(unit).symbol);
        if (q == solution.solved) line += "  (solved)";
        lines.push_back(line);
    }
    lines.push_back("terms:");
    lines.push_back("  d^" + ShortestDecimal(e.diameter) + " = " + full(w.diameterTerm));
    lines.push_back("  b^" + ShortestDecimal(e.thickness) + " = " + full(w.thicknessTerm));
    lines.push_back("  m^" + ShortestDecimal(e.weight) + " = " + full(w.weightTerm));
    lines.push_back("  cos^" + ShortestDecimal(e.obliquity) + " θ = " + full(w.obliquityTerm));
    lines.push_back("answer: " + std::string(Info(solution.solved).name) + " = " +
                    ShortestDecimal(solution.result.value) +
                    (solution.unit == Unit::none ? "" : " " + std::string(Info(solution.unit).symbol)));
    lines.push_back("check: K·d^D·b^B/(m^M·cos^A θ) = " + full(w.strikeBack) + " against strike " +
                    full(w.relation[Index(Quantity::strike)]) + ", relative difference " +
                    Printf("%.3Lg", w.relativeDifference));
    return lines;
}

}  // namespace demarre::engine
