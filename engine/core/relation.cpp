/*
 * Solves the relation for whichever of its six quantities is left out, and puts the result and its
 * working into text. A PointSolver fixes the settings, the unknown and the conversion factors
 * once; its Solve then checks the five given measures, converts them to the units of the K
 * convention, raises them to terms through per-thread tables and passes the terms to Combine and
 * Answer. The free Solve adds messages, the no-angle details and the range warnings. WorkingOf
 * recomputes the terms from a finished solution, and RearrangedLines and WorkingLines print them.
 */
#include "engine/core/relation.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "engine/core/bits.h"
#include "engine/core/k_convention.h"
#include "engine/core/range_warnings.h"

#ifdef __EMSCRIPTEN__
#include "engine/core/wide_power.h"
#endif

namespace demarre::engine {

#ifdef __EMSCRIPTEN__
long double Power(long double x, long double y) { return wide::Power(x, y); }
#endif

namespace {

using Extended = long double;

// `theta` is in radians, as std::cos takes it.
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
    // Returns the remembered term when both argument and exponent match, otherwise computes and
    // stores it. `compute` must depend on nothing but its two arguments, and one table must serve
    // one function, since the key does not say which function made the value.
    template <class Compute>
    Extended Get(Extended argument, double exponent, Compute compute) {
        // While resting, calls neither look up nor store. What the slots hold stays correct, as a
        // term never goes stale, and can be found again afterwards.
        if (resting_ > 0) {
            --resting_;
            return compute(argument, Extended{exponent});
        }
        if (++calls_ == kWindow) {
            // Fewer than 512 hits in a window of 4096 calls sends the table to rest for the next
            // 61440 calls. Both counters restart either way, so each window is judged by itself.
            if (hits_ < kWindow / 8) resting_ = kRest;
            calls_ = hits_ = 0;
        }
        // The key is the value itself, whatever the format of long double:
        // equal arguments give equal terms (the one pair of equal values with
        // different bits, 0 and -0, is told apart by the sign).
        const bool negative = std::signbit(argument);
        // The hash only picks the set, whose slots compare the whole key:
        // the argument rounded to double tells all but near neighbours apart.
        const std::uint64_t hash =
            (DoubleBits(static_cast<double>(argument)) ^ DoubleBits(exponent)) *
            0x9E3779B97F4A7C15ull;
        // The multiplication carries the key's differences into the high bits, so the top 11 bits
        // pick the set, 0 to 2047.
        Set& set = sets_[hash >> (64 - kSetBits)];
        if (set.slots[0].Holds(argument, exponent, negative)) return ++hits_, set.slots[0].value;
        if (set.slots[1].Holds(argument, exponent, negative)) return ++hits_, set.slots[1].value;
        // Slot 0 holds the argument stored last. A hit does not reorder the slots, so what drops
        // out is the one stored earlier, even if it was used more recently.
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
        // `used` keeps a zero-filled slot from passing for a stored argument 0. A NaN argument
        // equals nothing, itself included, so it is computed anew at each lookup.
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
    // The memory is zeroed and never constructed, so members must be plain data for which all
    // zeros is a valid start. One that needs a constructor or a destructor would not get it.
    RecentTerms diameter, thickness, weight, obliquity;
};

// Every thread's tables come from calloc on its first solve: fresh zero
// pages, touched only where a term lands, so a program that solves once (or a
// thread that never solves) pays nothing for the memory. Zero is an unused slot.
struct FreeTerms {
    // Pairs with the calloc in Terms; the default deleter would call delete on memory that new did
    // not give.
    void operator()(ThreadTerms* terms) const { std::free(terms); }
};

ThreadTerms& Terms() {
    thread_local std::unique_ptr<ThreadTerms, FreeTerms> terms;
    if (!terms) {
        terms.reset(static_cast<ThreadTerms*>(std::calloc(1, sizeof(ThreadTerms))));
        // The first solve on a thread can therefore throw, even though bad input is reported
        // through a status.
        if (!terms) throw std::bad_alloc();
    }
    return *terms;
}

// NaN fails the first comparison and infinity the second, so neither passes.
bool PositiveFinite(double x) { return x > 0 && std::isfinite(x); }

// The physical check, given the factor from the measure's unit to degrees.
bool Physical(Quantity quantity, double number, Extended toDegrees) {
    if (quantity != Quantity::angle) return PositiveFinite(number);
    const Extended degrees = number * toDegrees;
    // Zero is allowed, as a square hit; 90° is not, because there the cosine, which the relation
    // divides by, reaches zero. NaN fails both comparisons.
    return degrees >= 0 && degrees < 90;
}

std::string Printf(const char* format, Extended value) {
    char buffer[64];
    // The format must hold exactly one conversion with the L modifier, because the argument is a
    // long double.
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string Number(const Measure& measure) {
    std::string text = ShortestDecimal(measure.number);
    if (measure.unit != Unit::none) text.append(" ").append(Info(measure.unit).symbol);
    return text;
}

// "the weight term m^M (weight 3.14 kg, M = 1e+308) does not fit a double"
std::string TermMessage(Quantity quantity, const Measure& measure) {
    const char* term = quantity == Quantity::diameter    ? "d^D"
                       : quantity == Quantity::thickness ? "b^B"
                       : quantity == Quantity::weight    ? "m^M"
                                                         : "cos^A θ";
    return "the " + std::string(Info(quantity).name) + " term " + term + " (" +
           std::string(Info(quantity).name) + " " + Number(measure) +
           ") does not fit a double: the exponents are too large";
}

}  // namespace

bool Exponents::IsClassic() const {
    // Exact comparison is meant: an exponent that differs in its last bit is no longer classic,
    // and K then has no plausible range to be warned about.
    return diameter == 0.75 && thickness == 0.7 && weight == 0.5 && obliquity == 1;
}

std::string CheckExponents(const Exponents& e) {
    const std::array<std::pair<const char*, double>, 4> all = {{{"diameter", e.diameter},
                                                                {"thickness", e.thickness},
                                                                {"weight", e.weight},
                                                                {"obliquity", e.obliquity}}};
    // Stops at the first fault, in the order listed, so a second bad exponent shows up only once
    // the first is corrected.
    for (const auto& [name, value] : all)
        if (std::string fault = ExponentFault(name, value); !fault.empty()) return fault;
    return {};
}

std::string ExponentFault(std::string_view which, double value) {
    // Zero is refused along with negative numbers, NaN and infinity.
    if (PositiveFinite(value)) return {};
    return "the " + std::string(which) + " exponent must be positive and finite (got " +
           ShortestDecimal(value) + ")";
}

Unit AnswerUnit(Quantity quantity, const Settings& settings) {
    return DefaultUnit(Info(quantity).kind, settings.units);
}

std::string_view PhysicalFault(Quantity quantity, const Measure& measure) {
    // Only an angle's bounds are in a unit of their own (degrees).
    const Extended toDegrees =
        quantity == Quantity::angle ? ConversionFactor(measure.unit, Unit::degree) : 1;
    if (Physical(quantity, measure.number, toDegrees)) return "";
    return quantity == Quantity::angle ? "must be at least 0° and below 90°"
                                       : "must be positive and finite";
}

std::string InvalidMessage(Quantity quantity, const Measure& measure) {
    // Meant for a measure that has failed the check, since PhysicalFault is empty for a valid one.
    // A weight of -3 kg gives "weight must be positive and finite (got -3 kg)".
    return std::string(Info(quantity).name) + " " + std::string(PhysicalFault(quantity, measure)) +
           " (got " + Number(measure) + ")";
}

std::string OutcomeMessage(const PointResult& result, Quantity unknown,
                           const std::array<Measure, kQuantityCount>& given) {
    // `result.field` is the given value at fault, so its measure can be quoted from `given`. An
    // unbounded result concerns the answer instead and names the unknown.
    switch (result.status) {
        case Status::solved:
            return {};
        case Status::invalid:
            return InvalidMessage(result.field, given[Index(result.field)]);
        case Status::no_angle:
            return "no angle: the plate is not perforated even at 0°";
        case Status::unbounded:
            return "the " + std::string(Info(unknown).name) + " solved does not fit a double";
        case Status::term_unbounded:
            return TermMessage(result.field, given[Index(result.field)]);
    }
    return {};
}

// Works out every conversion the solver will need, so that solving many points under the same
// settings costs one table lookup per value. `unknown` and the settings hold for the solver's
// whole life; another unknown needs another solver.
PointSolver::PointSolver(const Settings& settings, Quantity unknown)
    : settings_(settings), unknown_(unknown) {
    for (const Quantity q : kAllQuantities)
        relationUnit_[Index(q)] = Info(q).kind == Kind::factor
                                      ? Unit::none
                                      : RelationUnit(Info(q).kind, settings.kConvention);
    answerUnit_ = AnswerUnit(unknown, settings);
    answerFactor_ = ConversionFactor(relationUnit_[Index(unknown)], answerUnit_);
    maxAngle_ = static_cast<double>(90 * ConversionFactor(Unit::degree, answerUnit_));
    // Steps down to the largest double that still converts to less than 90°. For an answer in
    // degrees the factor is 1, so 90 itself fails and the next double below, about
    // 89.99999999999999, is kept.
    while (maxAngle_ * ConversionFactor(answerUnit_, Unit::degree) >= 90)
        maxAngle_ = std::nextafter(maxAngle_, 0.0);
    for (int u = 0; u < kUnitCount; ++u) {
        const Unit unit = static_cast<Unit>(u);
        // The table covers every pairing of unit and quantity, but an entry has a meaning only
        // where the unit is of the quantity's kind.
        for (const Quantity q : kAllQuantities)
            toRelation_[Index(q)][u] = ConversionFactor(unit, relationUnit_[Index(q)]);
        toDegrees_[u] = ConversionFactor(unit, Unit::degree);
    }
}

long double PointSolver::ToRelation(Quantity quantity, const Measure& measure) const {
    // The product stays in extended precision, so converting a value does not round it to double
    // before its power is taken. The measure's unit must be of the quantity's own kind.
    return measure.number * toRelation_[Index(quantity)][static_cast<int>(measure.unit)];
}

bool PointSolver::Valid(Quantity quantity, const Measure& measure) const {
    return Physical(quantity, measure.number, toDegrees_[static_cast<int>(measure.unit)]);
}

// Takes `r` already in relation units, an angle in radians. Each powered quantity has its own
// table, because 0.5 under the same exponent gives one term as a diameter and another as an angle,
// and because each table counts its own hits.
long double PointSolver::TermOfRelation(Quantity quantity, long double r) const {
    const Exponents& e = settings_.exponents;
    switch (quantity) {
        case Quantity::diameter:
            return Terms().diameter.Get(r, e.diameter, Power);
        case Quantity::weight:
            return Terms().weight.Get(r, e.weight, Power);
        case Quantity::angle:
            return Terms().obliquity.Get(r, e.obliquity, CosinePower);
        case Quantity::thickness:
            return Terms().thickness.Get(r, e.thickness, Power);
        case Quantity::kfactor:
        case Quantity::strike:
            // K and strike enter the relation to the first power, so the value is its own term.
            break;
    }
    return r;
}

long double PointSolver::Term(Quantity quantity, const Measure& measure) const {
    return TermOfRelation(quantity, ToRelation(quantity, measure));
}

// The short way for values already in relation units. Nothing is checked here, neither the inputs
// nor their terms, so the caller must pass physical values; the unknown's entry is ignored. The
// result is what Combine gives, without the Answer step that Solve adds.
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
        // Validity comes before the term, so no power is taken of a negative number. The first
        // failing quantity in the order of kAllQuantities is the one reported.
        if (!Valid(q, given[Index(q)]))
            return {Status::invalid, std::numeric_limits<double>::quiet_NaN(), q};
        t[Index(q)] = Term(q, given[Index(q)]);
        // A term beyond the extended range would leave inf/inf or 0/0 to the
        // answer, which reads as no angle or a spurious value.
        if (!(t[Index(q)] > 0 && std::isfinite(t[Index(q)])))
            return {Status::term_unbounded, std::numeric_limits<double>::quiet_NaN(), q};
    }
    return Answer(Combine(t));
}

std::optional<Quantity> Unknown(const Problem& problem) {
    std::optional<Quantity> unknown;
    for (const Quantity q : kAllQuantities) {
        if (problem.given[Index(q)]) continue;
        // Two missing values give nothing, and so do six given ones, where `unknown` is never set.
        // A caller cannot tell the two cases apart from the result alone.
        if (unknown) return std::nullopt;
        unknown = q;
    }
    return unknown;
}

Solution Solve(const Problem& problem, const Settings& settings) {
    // The problem must lack exactly one value: the optional is dereferenced without a test, so
    // callers establish this beforehand.
    const Quantity unknown = *Unknown(problem);
    std::array<Measure, kQuantityCount> given{};
    for (const Quantity q : kAllQuantities)
        if (q != unknown) given[Index(q)] = *problem.given[Index(q)];
    return Solve(PointSolver(settings, unknown), given);
}

// `given` is a copy because the answer is written into it at the end. Its entry for the unknown
// need not be filled in. When the solve fails, `values` and `warnings` keep their defaults and
// `error` says why.
Solution Solve(const PointSolver& solver, std::array<Measure, kQuantityCount> given) {
    Solution solution;
    const Settings& settings = solver.GetSettings();
    const Quantity unknown = solver.Unknown();
    solution.solved = unknown;
    solution.unit = AnswerUnit(unknown, settings);
    solution.result = solver.Solve(given);
    if (solution.result.status != Status::solved) {
        solution.error = OutcomeMessage(solution.result, unknown, given);
        if (solution.result.status == Status::no_angle) {
            // What the shot does at 0°, and what the plate would need there.
            std::array<Measure, kQuantityCount> square = given;
            square[Index(Quantity::angle)] = {0, Unit::degree};
            // Each of these two solves ignores the entry for its own unknown: the first keeps the
            // given strike and finds the thickness it perforates, the second keeps the given
            // thickness and finds the strike it needs.
            const PointResult thickness = PointSolver(settings, Quantity::thickness).Solve(square);
            const PointResult strike = PointSolver(settings, Quantity::strike).Solve(square);
            Solution::NoAngle why;
            why.thicknessUnit = AnswerUnit(Quantity::thickness, settings);
            why.strikeUnit = AnswerUnit(Quantity::strike, settings);
            const Measure& b = given[Index(Quantity::thickness)];
            // Converted to the answer unit, so that it can be read against thicknessAtZero in the
            // same sentence.
            why.thickness =
                static_cast<double>(b.number * ConversionFactor(b.unit, why.thicknessUnit));
            why.thicknessAtZero = thickness.value;
            why.strikeNeeded = strike.value;
            // The explanation quotes both results, so it is left out unless both were solved; the
            // error message stands either way.
            if (thickness.status == Status::solved && strike.status == Status::solved)
                solution.noAngle = why;
        }
        return solution;
    }

    // With the answer in its place all six values are present, so the warnings cover the solved
    // quantity as well as the given ones.
    given[Index(unknown)] = {solution.result.value, solution.unit};
    solution.values = given;
    solution.warnings = ClassicRangesFor(settings).Warnings(given);

    return solution;
}

std::string NoAngleExplanation(const Solution::NoAngle& why, std::optional<int> digits) {
    const auto text = [&](double value, Unit unit) {
        return NumberText(value, digits, 6) + " " + std::string(Info(unit).symbol);
    };
    return "at 0° the shot perforates " + text(why.thicknessAtZero, why.thicknessUnit) + "; " +
           text(why.thickness, why.thicknessUnit) + " needs a strike of " +
           text(why.strikeNeeded, why.strikeUnit);
}

// Needs a solved solution and the settings it was solved under, since those fix the units and
// exponents used here. The powers are taken directly rather than from the remembered terms.
Working WorkingOf(const Solution& solution, const Settings& settings) {
    // With the answer as given out (rounded to double), so the check shows
    // what a reader of the answer gets.
    Working w;
    const PointSolver solver(settings, solution.solved);
    for (const Quantity q : kAllQuantities)
        w.relation[Index(q)] = solver.ToRelation(q, solution.values[Index(q)]);
    const Exponents& e = settings.exponents;
    w.diameterTerm = Power(w.relation[Index(Quantity::diameter)], Extended{e.diameter});
    w.thicknessTerm = Power(w.relation[Index(Quantity::thickness)], Extended{e.thickness});
    w.weightTerm = Power(w.relation[Index(Quantity::weight)], Extended{e.weight});
    w.obliquityTerm = CosinePower(w.relation[Index(Quantity::angle)], Extended{e.obliquity});
    w.strikeBack = w.relation[Index(Quantity::kfactor)] * w.diameterTerm * w.thicknessTerm /
                   (w.weightTerm * w.obliquityTerm);
    const Extended strike = w.relation[Index(Quantity::strike)];
    // Relative to the strike, so the figure means the same at any speed. What remains is the
    // rounding of the answer and of the arithmetic, normally tiny.
    w.relativeDifference = (w.strikeBack - strike) / strike;
    return w;
}

// The g format drops trailing zeros: 600 stays "600" and 11.8110236 becomes "11.811".
std::string SixDigits(long double value) { return Printf("%.6Lg", value); }

namespace {

// "d^0.75", "√m", "V": a quantity's symbol under its power.
std::string PowerText(const std::string& base, double exponent) {
    if (exponent == 1) return base;
    if (exponent == 0.5) return "√" + base;
    return base + "^" + ShortestDecimal(exponent);
}

// "cos θ" when A = 1, otherwise "cos^A θ", with `angle` for θ.
std::string CosineText(const std::string& angle, double exponent) {
    return (exponent == 1 ? "cos " : "cos^" + ShortestDecimal(exponent) + " ") + angle;
}

// The relation written with `text` giving each quantity's factor (its symbol
// under its power, or its number), rearranged so that the unknown's factor
// stands alone on the left: {left, right}.
std::pair<std::string, std::string> Rearranged(Quantity unknown,
                                               const std::function<std::string(Quantity)>& text) {
    // The unknown's factor is isolated with its power still on it, as in b^B = V·m^M·cos^A θ /
    // (K·d^D). Taking the root is left to the caller. Every factor is built once, whichever
    // quantity is unknown.
    const std::string d = text(Quantity::diameter), m = text(Quantity::weight),
                      c = text(Quantity::angle), b = text(Quantity::thickness),
                      k = text(Quantity::kfactor), v = text(Quantity::strike);
    switch (unknown) {
        case Quantity::strike:
            return {v, k + "·" + d + "·" + b + " / (" + m + "·" + c + ")"};
        case Quantity::kfactor:
            return {k, v + "·" + m + "·" + c + " / (" + d + "·" + b + ")"};
        case Quantity::thickness:
            return {b, v + "·" + m + "·" + c + " / (" + k + "·" + d + ")"};
        case Quantity::diameter:
            return {d, v + "·" + m + "·" + c + " / (" + k + "·" + b + ")"};
        case Quantity::weight:
            return {m, k + "·" + d + "·" + b + " / (" + v + "·" + c + ")"};
        case Quantity::angle:
            return {c, k + "·" + d + "·" + b + " / (" + v + "·" + m + ")"};
    }
    return {};
}

}  // namespace

std::string NumberText(long double value, std::optional<int> digits, int fallback) {
    // The precision is written into the format: without `digits` and with a fallback of 12 it
    // reads "%.12Lg".
    return Printf(("%." + std::to_string(digits.value_or(fallback)) + "Lg").c_str(), value);
}

// Gives three lines: the rearranged formula in symbols, the same with numbers put in, and its
// value followed, where needed, by the step from the power to the quantity itself. An unsolved
// solution gives no lines.
std::vector<std::string> RearrangedLines(const Solution& solution, const Settings& settings,
                                         std::optional<int> digits) {
    std::vector<std::string> lines;
    if (solution.result.status != Status::solved) return lines;
    const Working w = WorkingOf(solution, settings);
    const Exponents& e = settings.exponents;
    const auto number = [&](long double x) { return NumberText(x, digits, 6); };
    const auto symbolic = [&](Quantity q) -> std::string {
        switch (q) {
            case Quantity::diameter:
                return PowerText("d", e.diameter);
            case Quantity::weight:
                return PowerText("m", e.weight);
            case Quantity::angle:
                return CosineText("θ", e.obliquity);
            case Quantity::thickness:
                return PowerText("b", e.thickness);
            case Quantity::kfactor:
                return "K";
            case Quantity::strike:
                return "V";
        }
        return {};
    };
    const auto numeric = [&](Quantity q) -> std::string {
        const long double r = w.relation[Index(q)];
        switch (q) {
            case Quantity::diameter:
                return PowerText(number(r), e.diameter);
            case Quantity::weight:
                return PowerText(number(r), e.weight);
            case Quantity::angle:
                // The relation holds the angle in radians; degrees are easier to read, and the
                // sign ° marks them inside the cosine.
                return CosineText(number(r * ConversionFactor(Unit::radian, Unit::degree)) + "°",
                                  e.obliquity);
            case Quantity::thickness:
                return PowerText(number(r), e.thickness);
            default:
                return number(r);
        }
    };
    const Quantity unknown = solution.solved;
    const auto [left, right] = Rearranged(unknown, symbolic);
    // Only the right side is kept: the left would show the answer before it has been worked out.
    const auto numbers = Rearranged(unknown, numeric).second;
    // Padding as wide as the left side on a terminal: one column a character.
    std::size_t width = 0;
    // Counts the bytes that start a UTF-8 character and skips continuation bytes. "√m" has four
    // bytes but counts as two.
    for (const char ch : left) width += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    const std::string pad(width, ' ');
    // Right as it stands for K and strike, which carry no power. For the other four the left side
    // is a term, and the switch puts that in its place.
    long double leftValue = w.relation[Index(unknown)];
    switch (unknown) {
        case Quantity::diameter:
            leftValue = w.diameterTerm;
            break;
        case Quantity::weight:
            leftValue = w.weightTerm;
            break;
        case Quantity::angle:
            leftValue = w.obliquityTerm;
            break;
        case Quantity::thickness:
            leftValue = w.thicknessTerm;
            break;
        default:
            break;
    }
    const Kind kind = Info(unknown).kind;
    const std::string unit =
        kind == Kind::factor
            ? ""
            : " " + std::string(Info(RelationUnit(kind, settings.kConvention)).symbol);
    // Indexed by Index(quantity), so the order must follow that of Quantity.
    const std::array<const char*, kQuantityCount> plain = {"d", "m", "θ", "b", "K", "V"};
    std::string last = "  " + pad + " = " + number(leftValue);
    // The angle has a branch of its own because even with A = 1 the left side is a cosine, and θ
    // still has to be found from it.
    if (unknown == Quantity::angle) {
        const long double radians = w.relation[Index(unknown)];
        last += ", so θ = " + number(radians * ConversionFactor(Unit::radian, Unit::degree)) +
                "° (" + number(radians) + " rad)";
    } else if (left != plain[Index(unknown)]) {
        last += ", so " + std::string(plain[Index(unknown)]) + " = " +
                number(w.relation[Index(unknown)]) + unit;
    } else {
        last += unit;
    }
    lines.push_back("  " + left + " = " + right);
    lines.push_back("  " + pad + " = " + numbers);
    lines.push_back(last);
    return lines;
}

std::vector<std::string> WorkingLines(const Solution& solution, const Settings& settings,
                                      std::optional<int> digits) {
    std::vector<std::string> lines;
    if (solution.result.status != Status::solved) return lines;
    const Working w = WorkingOf(solution, settings);
    const Exponents& e = settings.exponents;
    // Twelve digits by default, against six in RearrangedLines, so that the check at the end can
    // be followed by hand.
    const auto full = [&](Extended x) { return NumberText(x, digits, 12); };
    lines.push_back("in the units of the " + std::string(Name(settings.kConvention)) + " K (" +
                    KConventionUnits(settings.kConvention) + "):");
    for (const Quantity q : kAllQuantities) {
        const QuantityInfo& info = Info(q);
        const Unit unit =
            info.kind == Kind::factor ? Unit::none : RelationUnit(info.kind, settings.kConvention);
        std::string line = "  " + std::string(info.name) + " = ";
        // The angle is given in degrees and then in the radians the cosine uses.
        if (q == Quantity::angle)
            line +=
                full(w.relation[Index(q)] * ConversionFactor(Unit::radian, Unit::degree)) + "° = ";
        line += full(w.relation[Index(q)]);
        if (unit != Unit::none) line.append(" ").append(Info(unit).symbol);
        if (q == solution.solved) line += "  (solved)";
        lines.push_back(line);
    }
    lines.push_back("rearranged for the " + std::string(Info(solution.solved).name) + ":");
    for (std::string& line : RearrangedLines(solution, settings, digits))
        lines.push_back(std::move(line));
    lines.push_back("terms:");
    lines.push_back("  " + PowerText("d", e.diameter) + " = " + full(w.diameterTerm));
    lines.push_back("  " + PowerText("b", e.thickness) + " = " + full(w.thicknessTerm));
    lines.push_back("  " + PowerText("m", e.weight) + " = " + full(w.weightTerm));
    lines.push_back("  " + CosineText("θ", e.obliquity) + " = " + full(w.obliquityTerm));
    lines.push_back("answer: " + std::string(Info(solution.solved).name) + " = " +
                    FormatNumber(solution.result.value, digits) +
                    (solution.unit == Unit::none
                         ? " (" + std::string(Name(settings.kConvention)) + " K)"
                         : " " + std::string(Info(solution.unit).symbol)));
    // Puts the recomputed right-hand side next to the strike, both in the speed unit of the K
    // convention, whichever quantity was solved for.
    lines.push_back("check: K·d^D·b^B/(m^M·cos^A θ) = " + full(w.strikeBack) + " against strike " +
                    full(w.relation[Index(Quantity::strike)]) + ", relative difference " +
                    NumberText(w.relativeDifference, digits, 3));
    return lines;
}

}  // namespace demarre::engine
