/*
 * Turns the text of a varied quantity into an axis, checks a sweep built from such axes, solves it
 * point by point and writes the points as CSV. CheckSweep has to pass first: the functions that
 * run, count or print a sweep index its axes and multiply their sizes with no checks of their own.
 * RunSweep refills a single row for each point and passes it to a callback, where SweepCsv or
 * SweepTally can take it. The wide table depends on that order, since it begins and ends a line by
 * the row's index along the second axis.
 */
#include "engine/core/sweep.h"

#include <cmath>
#include <limits>

#include "engine/core/bits.h"
#include "engine/core/shortest.h"
#include "engine/io/csv_writer.h"

namespace demarre::engine {
namespace {

// More points than anyone can wait for; it also keeps START + i·STEP exact
// in its index.
constexpr long double kMaxSteps = 1099511627776.0L;  // 2^40
// One axis of 2^40 steps.
constexpr std::int64_t kMaxPoints = (std::int64_t{1} << 40) + 1;
// How close, in steps, the last step must come to STOP to land on it.
constexpr long double kLandingTolerance = 1e-9L;

SweepFault Usage(std::string message) {
    return {SweepFault::Kind::usage, std::move(message), std::nullopt};
}

// Only A to Z change, by arithmetic on the character, so the result doesn't depend on the locale
// and bytes of other alphabets pass through untouched.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

// Empty parts are kept: "1,,2" gives "1", "" and "2", and an empty text gives one empty part, so
// the result has at least one element. ParseAxis relies on this to report a missing value. The
// parts are views into `text` and last no longer than its characters.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// WriteShortest adds no terminating zero, so the text is appended as the range from the buffer's
// start to the end it returns.
void AppendShortest(double value, std::string& out) {
    char buffer[kShortestChars];
    out.append(buffer, WriteShortest(buffer, value));
}

void AppendFormatted(double value, std::optional<int> digits, std::string& out) {
    if (digits)
        out += FormatNumber(value, digits);
    else
        AppendShortest(value, out);
}

}  // namespace

// A list that isn't empty takes precedence over the range; `count` stays 0 for an axis read from a
// list.
std::int64_t Axis::Size() const {
    return list.empty() ? count : static_cast<std::int64_t>(list.size());
}

// `i` must lie in 0 to Size() - 1, which is not checked. A range value is worked out from its
// index rather than by adding the step repeatedly, so rounding doesn't build up along the axis and
// any point can be asked for by itself.
Measure Axis::At(std::int64_t i) const {
    if (!list.empty()) return list[static_cast<std::size_t>(i)];
    // The final point is taken from `last`, not recomputed: 0:1:0.1 ends on the STOP that was
    // typed, whatever 0 + 10 × 0.1 rounds to.
    if (i == count - 1) return {last, unit};
    return {static_cast<double>(start + static_cast<long double>(i) * step), unit};
}

AxisReading ParseAxis(std::string_view text, UnitSystem units) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return {std::nullopt,
                Usage("'" + std::string(text) + "' is not NAME=START:STOP:STEP or NAME=V1,V2,...")};
    const std::string name = Lower(text.substr(0, equals));
    const std::optional<Quantity> quantity = QuantityByName(name);
    if (!quantity)
        return {std::nullopt,
                Usage("unknown quantity '" + std::string(text.substr(0, equals)) + "' to vary")};
    const std::string_view body = text.substr(equals + 1);
    // One colon anywhere makes the body a range; without one it is a list, so a single value such
    // as "strike=600" is a list of one.
    const bool range = body.find(':') != std::string_view::npos;
    if (range && body.find(',') != std::string_view::npos)
        return {std::nullopt,
                Usage(name + ": a range (START:STOP:STEP) or a list (V1,V2,...), not both")};
    const std::vector<std::string_view> parts = Split(body, range ? ':' : ',');
    if (range && parts.size() != 3)
        return {std::nullopt, Usage(name + ": a range is START:STOP:STEP")};

    const Kind kind = Info(*quantity).kind;
    // A bare number takes this unit even when START names another. With metric units, the 2500 in
    // "strike=1500ft/s:2500:250" is read in the metric default and then converted to ft/s.
    const Unit defaultUnit = DefaultUnit(kind, units);
    std::vector<Measure> values;
    for (const std::string_view part : parts) {
        if (part.empty())
            return {std::nullopt, Usage(name + ": an empty value in '" + std::string(body) + "'")};
        std::string error;
        const std::optional<Measure> measure = ParseMeasure(part, kind, defaultUnit, error);
        if (!measure)
            return {std::nullopt, {SweepFault::Kind::value, name + ": " + error, *quantity}};
        values.push_back(*measure);
    }

    Axis axis;
    axis.quantity = *quantity;
    // Listed values keep the units they were typed in, which may differ from one to the next.
    // RunSweep converts them later.
    if (!range) {
        axis.list = std::move(values);
        return {std::move(axis), {}};
    }
    const Unit unit = values[0].unit;
    const long double start = values[0].number;
    const long double stop = values[1].number * ConversionFactor(values[1].unit, unit);
    const long double step = values[2].number * ConversionFactor(values[2].unit, unit);
    // Tested again as double because the axis stores doubles: where long double has the wider
    // range, a converted bound can be finite there and still overflow here.
    if (!std::isfinite(start) || !std::isfinite(stop) || !std::isfinite(step) ||
        !std::isfinite(static_cast<double>(stop)) || !std::isfinite(static_cast<double>(step)))
        return {std::nullopt, Usage(name + ": START, STOP and STEP must be finite")};
    if (step == 0) return {std::nullopt, Usage(name + ": the step is zero")};
    // Dividing by the signed step makes one test serve both directions: 10:0:-5 gives -10 / -5 =
    // 2, while 10:0:5 gives -2 and is refused. START equal to STOP gives zero steps, hence one
    // point.
    const long double steps = (stop - start) / step;
    if (steps < 0) return {std::nullopt, Usage(name + ": the step points away from STOP")};
    // Has to come before the cast to a 64-bit count, which is undefined for a value out of range.
    // An infinite quotient fails the comparison, and so would a NaN because of the negation.
    if (!(steps <= kMaxSteps)) return {std::nullopt, Usage(name + ": more than 2^40 steps")};
    // The tolerance saves a last step lost to rounding: for 0:1:0.1 the quotient can fall just
    // under 10, and a plain floor would drop the point at 1. With it `whole` is 10 and there are
    // 11 points. For 0:1:0.3 the quotient is about 3.33, giving 4 points that end near 0.9.
    const long double whole = std::floor(steps + kLandingTolerance);
    axis.unit = unit;
    axis.start = static_cast<double>(start);
    // When STOP isn't reached, `last` is computed from this rounded step, as At computes the other
    // points, so the final interval matches the rest.
    axis.step = static_cast<double>(step);
    axis.count = static_cast<std::int64_t>(whole) + 1;
    // With no whole step, the one point is START, however close STOP is.
    axis.last = whole >= 1 && std::fabs(steps - whole) <= kLandingTolerance
                    ? static_cast<double>(stop)
                    : static_cast<double>(start + whole * static_cast<long double>(axis.step));
    return {std::move(axis), {}};
}

// The product isn't checked for overflow; CheckSweep has already bounded it. Paired axes are of
// equal length, so the first one speaks for all.
std::int64_t SweepPoints(const SweepSpec& spec) {
    if (spec.axes.empty()) return 0;
    if (spec.paired) return spec.axes[0].Size();
    std::int64_t points = 1;
    for (const Axis& axis : spec.axes) points *= axis.Size();
    return points;
}

// Returns the first fault found. The order matters: the number of axes is settled before anything
// else looks at them, and sizes are multiplied only once there are at most two.
std::optional<SweepFault> CheckSweep(const SweepSpec& spec) {
    if (spec.paired) {
        if (spec.axes.size() < 2) return Usage("pairing needs two or more varied quantities");
        for (const Axis& axis : spec.axes)
            if (axis.Size() != spec.axes[0].Size())
                return Usage("paired quantities need as many values each: " +
                             std::string(Info(spec.axes[0].quantity).name) + " has " +
                             std::to_string(spec.axes[0].Size()) + ", " +
                             std::string(Info(axis.quantity).name) + " " +
                             std::to_string(axis.Size()));
    } else if (spec.axes.empty() || spec.axes.size() > 2) {
        return Usage("vary one or two quantities");
    }
    std::array<bool, kQuantityCount> varied{};
    for (const Axis& axis : spec.axes) {
        const std::string name(Info(axis.quantity).name);
        if (spec.fixed[Index(axis.quantity)]) return Usage(name + " is both given and varied");
        if (varied[Index(axis.quantity)]) return Usage(name + " is varied twice");
        varied[Index(axis.quantity)] = true;
    }
    // With six quantities, one axis needs four fixed values and two crossed axes need three. No
    // quantity can be counted under both heads, since the loop above has refused that.
    int left = 0;
    for (const Quantity q : kAllQuantities)
        if (!spec.fixed[Index(q)] && !varied[Index(q)]) ++left;
    if (left != 1)
        return SweepFault{SweepFault::Kind::unknown,
                          "give or vary all but exactly one of diameter, weight, angle, thickness, "
                          "kfactor and strike (" +
                              std::to_string(left) + " left to solve)",
                          std::nullopt};
    // Counted in checked 64-bit arithmetic: two long crossed axes overflow
    // it. Paired axes have one axis's points, each already within 2^40 steps.
    std::int64_t points = 1;
    // Once a product has overflowed, the short circuit stops further multiplication and `points`
    // is no longer meaningful, so `over` is tested first. The sizes are still collected for the
    // message. Axes of 2^21 and 2^20 values don't overflow but are refused by the limit.
    bool over = false;
    std::string sizes;
    for (const Axis& axis : spec.paired ? std::vector<Axis>{} : spec.axes) {
        over = over || __builtin_mul_overflow(points, axis.Size(), &points);
        sizes += (sizes.empty() ? "" : " × ") + std::to_string(axis.Size());
    }
    if (over || points > kMaxPoints)
        return SweepFault{SweepFault::Kind::size,
                          "the grid has " + sizes + " points, more than 2^40 + 1", std::nullopt};
    for (const Quantity q : kAllQuantities)
        if (const std::optional<Measure>& m = spec.fixed[Index(q)];
            m && !PhysicalFault(q, *m).empty())
            return SweepFault{SweepFault::Kind::value, InvalidMessage(q, *m), q};
    if (std::string fault = CheckExponents(spec.settings.exponents); !fault.empty())
        return SweepFault{SweepFault::Kind::value, std::move(fault), std::nullopt};
    return std::nullopt;
}

// Only the second axis is limited, because each of its values becomes a column; the first axis
// only adds lines.
std::optional<SweepFault> CheckWide(const SweepSpec& spec) {
    if (spec.axes.size() != 2) return Usage("a wide table needs two varied quantities");
    if (spec.axes[1].Size() > kMaxWideColumns)
        return SweepFault{SweepFault::Kind::size,
                          "a wide table has at most " + std::to_string(kMaxWideColumns) +
                              " columns of " + std::string(Info(spec.axes[1].quantity).name) +
                              "; this sweep has " + std::to_string(spec.axes[1].Size()) +
                              ": write the long table instead",
                          std::nullopt};
    return std::nullopt;
}

// The strike at the end is reached only when every quantity is fixed or varied, which CheckSweep
// refuses.
Quantity SweepUnknown(const SweepSpec& spec) {
    for (const Quantity q : kAllQuantities) {
        if (spec.fixed[Index(q)]) continue;
        bool varied = false;
        for (const Axis& axis : spec.axes) varied = varied || axis.quantity == q;
        if (!varied) return q;
    }
    return Quantity::strike;
}

bool SweepRow::Warned() const {
    for (const bool o : outside)
        if (o) return true;
    return false;
}

void SweepTally::Add(const SweepRow& row) { Add(row.result.status == Status::solved, row.outside); }

// A point with both angle and strike outside adds one to `warned` and one to each of the two
// entries of `outside`, so those entries can sum to more than `warned`.
void SweepTally::Add(bool answered, const std::array<bool, kQuantityCount>& out) {
    ++points;
    if (!answered) ++unanswered;
    bool warnedHere = false;
    for (int q = 0; q < kQuantityCount; ++q) {
        outside[q] += out[q];
        warnedHere = warnedHere || out[q];
    }
    warned += warnedHere;
}

std::string SweepTally::WarningSummary() const {
    if (warned == 0) return {};
    std::string names;
    for (const Quantity q : kAllQuantities)
        if (outside[Index(q)] > 0) names += (names.empty() ? "" : ", ") + std::string(Info(q).name);
    // The wording follows the total, not the number warned: "1 of 1 point lies", but "1 of 12
    // points lie".
    return std::to_string(warned) + " of " + std::to_string(points) +
           (points == 1 ? " point lies" : " points lie") + " outside the classic ranges (" + names +
           "): an extrapolation";
}

void RunSweep(const SweepSpec& spec, const std::function<void(const SweepRow&)>& onRow) {
    const Quantity unknown = SweepUnknown(spec);
    const PointSolver solver(spec.settings, unknown);
    const ClassicRanges ranges(spec.settings);
    std::array<Unit, kQuantityCount> answerUnit{};
    for (const Quantity q : kAllQuantities) answerUnit[Index(q)] = AnswerUnit(q, spec.settings);
    // This one row is reused for every point. A callback that needs a row after it returns must
    // copy it.
    SweepRow row;
    // Records a value twice: as given, for the solver and the messages, and in the answer unit,
    // for output. A value already in that unit skips the multiplication and keeps its exact bits.
    const auto set = [&](Quantity q, const Measure& m) {
        row.given[Index(q)] = m;
        const Unit to = answerUnit[Index(q)];
        row.values[Index(q)] =
            m.unit == to ? m.number : static_cast<double>(m.number * ConversionFactor(m.unit, to));
    };
    // Fixed values are set once, before the loops, and stay in the row for every point.
    for (const Quantity q : kAllQuantities)
        if (spec.fixed[Index(q)]) set(q, *spec.fixed[Index(q)]);

    // Expects every known quantity to be set for the current point. The unknown's entry in `given`
    // is never filled, so its range is checked on the solved result instead, and only when there
    // is one.
    const auto solve = [&] {
        row.result = solver.Solve(row.given);
        const bool solved = row.result.status == Status::solved;
        row.values[Index(unknown)] =
            solved ? row.result.value : std::numeric_limits<double>::quiet_NaN();
        for (const Quantity q : kAllQuantities)
            row.outside[Index(q)] =
                q == unknown ? solved && ranges.Outside(q, {row.result.value, answerUnit[Index(q)]})
                             : ranges.Outside(q, row.given[Index(q)]);
        onRow(row);
    };
    if (spec.paired) {
        for (std::int64_t i = 0; i < spec.axes[0].Size(); ++i) {
            row.index[0] = i;
            for (const Axis& axis : spec.axes) set(axis.quantity, axis.At(i));
            solve();
        }
        return;
    }
    const Axis& first = spec.axes[0];
    const Axis* second = spec.axes.size() > 1 ? &spec.axes[1] : nullptr;
    // A single axis runs the inner loop once with index 0, so it needs no separate path.
    const std::int64_t inner = second ? second->Size() : 1;
    for (std::int64_t i = 0; i < first.Size(); ++i) {
        row.index[0] = i;
        set(first.quantity, first.At(i));
        // The first axis's value is set outside this loop and holds for a whole pass: sizes 2 and
        // 3 give (0,0), (0,1), (0,2), (1,0) and so on.
        for (std::int64_t j = 0; j < inner; ++j) {
            row.index[1] = j;
            if (second) set(second->quantity, second->At(j));
            solve();
        }
    }
}

std::string ColumnName(Quantity quantity, const Settings& settings) {
    const QuantityInfo& info = Info(quantity);
    if (info.kind == Kind::factor) return KFactorColumn(settings.kConvention);
    return std::string(info.name) + "_" +
           std::string(Info(DefaultUnit(info.kind, settings.units)).columnSuffix);
}

SweepCsv::SweepCsv(const SweepSpec& spec, bool wide, std::optional<int> digits)
    : spec_(spec),
      ranges_(spec.settings),
      wide_(wide),
      digits_(digits),
      unknown_(SweepUnknown(spec)) {}

// A wide header converts the second axis's values to the answer unit, so that they agree with the
// unit in their column name. It doesn't name the solved quantity. The commas come from the prefix,
// one before each value.
std::string SweepCsv::Header() const {
    const Settings& settings = spec_.settings;
    std::string header;
    if (wide_) {
        header = ColumnName(spec_.axes[0].quantity, settings);
        const Axis& second = spec_.axes[1];
        const std::string prefix = "," + ColumnName(second.quantity, settings) + "=";
        const Unit to = AnswerUnit(second.quantity, spec_.settings);
        for (std::int64_t j = 0; j < second.Size(); ++j) {
            const Measure m = second.At(j);
            header += prefix;
            AppendFormatted(m.unit == to
                                ? m.number
                                : static_cast<double>(m.number * ConversionFactor(m.unit, to)),
                            digits_, header);
        }
    } else {
        for (const Quantity q : kAllQuantities) header += ColumnName(q, settings) + ",";
        header += "status,warnings";
    }
    header += '\n';
    return header;
}

// Values are compared by their bits, so 0 and -0, whose texts differ, aren't confused, and a
// repeated NaN still matches. The flag is needed because the stored value starts as 0 with no text
// yet.
void SweepCsv::AppendNumber(int column, double value, std::string& out) {
    const std::size_t c = static_cast<std::size_t>(column);
    if (!haveLast_[c] || DoubleBits(lastValue_[c]) != DoubleBits(value)) {
        lastText_[c].clear();
        AppendFormatted(value, digits_, lastText_[c]);
        lastValue_[c] = value;
        haveLast_[c] = true;
    }
    out += lastText_[c];
}

// In the wide form, rows must arrive in RunSweep's order: second index 0 writes the line's first
// cell and the last index writes the line break. An unsolved point still writes its comma, which
// keeps later cells under their headings.
void SweepCsv::AppendRow(const SweepRow& row, std::string& out) {
    const bool solved = row.result.status == Status::solved;
    if (wide_) {
        if (row.index[1] == 0)
            AppendNumber(Index(spec_.axes[0].quantity), row.values[Index(spec_.axes[0].quantity)],
                         out);
        out += ',';
        if (solved) AppendFormatted(row.values[Index(unknown_)], digits_, out);
        if (row.index[1] == spec_.axes[1].Size() - 1) out += '\n';
        return;
    }
    // The solved value bypasses the cache, as it tends to change from row to row. When there is no
    // answer its cell stays empty, and the NaN held in the row is never printed.
    for (const Quantity q : kAllQuantities) {
        if (q != unknown_)
            AppendNumber(Index(q), row.values[Index(q)], out);
        else if (solved)
            AppendFormatted(row.values[Index(q)], digits_, out);
        out += ',';
    }
    if (!solved) AppendCsvCell(out, OutcomeMessage(row.result, unknown_, row.given));
    out += ',';
    if (row.Warned()) ranges_.AppendNotes(row.outside, out);
    out += '\n';
}

}  // namespace demarre::engine
