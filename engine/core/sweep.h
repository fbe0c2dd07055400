#pragma once
// Sweeps: the relation solved at every point of a grid of one or two varied
// quantities, the others fixed.
//
//   "strike=1500ft/s:2500ft/s:250ft/s" --(ParseAxis)--> Axis
//   SweepSpec (fixed values, axes, settings) --(CheckSweep)--> fault or none
//   SweepSpec --(RunSweep)--> one SweepRow per point, first axis slowest
//   SweepRow --(SweepCsv)--> CSV text, long (one row per point) or wide
//
// Nothing here holds the grid: an axis computes its values from START and
// STEP, RunSweep hands out one row at a time and SweepCsv keeps one line of
// the wide table. Memory stays flat for any grid.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/range_warnings.h"
#include "engine/core/relation.h"
#include "engine/core/units.h"
#include "quantity/quantities.h"

namespace demarre::engine {

// The values one quantity takes: a list, or START + i·STEP for i < count.
struct Axis {
    Quantity quantity = Quantity::strike;
    std::vector<Measure> list;  // when not empty, the values themselves
    // The range, in `unit`; `last` is STOP itself when a step lands on it.
    Unit unit = Unit::none;
    double start = 0;
    double step = 0;
    double last = 0;
    std::int64_t count = 0;

    std::int64_t Size() const;
    Measure At(std::int64_t i) const;
};

// Why an axis or a sweep cannot run.
struct SweepFault {
    enum class Kind {
        usage,    // malformed text, zero or backward step, a quantity given twice
        value,    // a value, unit or exponent that cannot be used
        unknown,  // not exactly one quantity left to solve
        size,     // more points, or wide columns, than the stated limit
    };
    Kind kind = Kind::usage;
    std::string message;
    std::optional<Quantity> field;  // the quantity named by a value fault
};

// Reads `NAME=START:STOP:STEP` or `NAME=V1,V2,...`; NAME is a quantity name
// (any case), each value a number with an optional unit as ParseMeasure
// reads it (without one it takes the default unit of `units`). In a range,
// STOP and STEP are converted to START's unit; STOP is included when the
// last step lands on it within 1e-9 of a step. A zero step, a step pointing
// away from STOP, a bound that is not finite or a range of more than 2^40
// points is a usage fault; a bad unit is a value fault.
struct AxisReading {
    std::optional<Axis> axis;
    SweepFault fault;  // when there is no axis
};
AxisReading ParseAxis(std::string_view text, UnitSystem units);

struct SweepSpec {
    Settings settings;
    std::array<std::optional<Measure>, kQuantityCount> fixed;  // values given once
    std::vector<Axis> axes;                                    // one or two; the first slowest
    // Paired: two or more axes of equal length, point i taking the i-th value
    // of each (a velocity with its own angle), instead of crossed.
    bool paired = false;
};

// The most columns of values a wide table has: more than any spreadsheet
// opens, and its header is built whole.
constexpr std::int64_t kMaxWideColumns = 100'000;

// Empty when `spec` can run: one or two crossed axes of at most 2^40 + 1
// points in all (two or more of equal length when paired), no quantity given twice
// (fixed and varied, or varied twice), exactly one quantity neither, every
// fixed value physically valid and the exponents usable. A varied value
// that fails its check is not a fault of the sweep: its rows say so.
std::optional<SweepFault> CheckSweep(const SweepSpec& spec);

// The points of a checked sweep (at most 2^40 + 1): the product of its
// axes' sizes, or the common size of paired axes.
std::int64_t SweepPoints(const SweepSpec& spec);

// Empty when a checked sweep can be written wide: two axes, the second of at
// most kMaxWideColumns values; otherwise a size fault saying so.
std::optional<SweepFault> CheckWide(const SweepSpec& spec);

// The quantity a checked sweep solves.
Quantity SweepUnknown(const SweepSpec& spec);

// One point of the grid.
struct SweepRow {
    std::array<std::int64_t, 2> index{};  // along each axis (0 for a missing second)
    // All six in their answer units (AnswerUnit under the sweep's settings);
    // the unknown is NaN unless solved.
    std::array<double, kQuantityCount> values{};
    std::array<Measure, kQuantityCount> given{};  // as given, for messages
    PointResult result;
    // Which values lie outside their classic range (ClassicRanges); the
    // unknown only when solved.
    std::array<bool, kQuantityCount> outside{};
    bool Warned() const;
};

// What a sweep's points came to: how many have no answer, and how many lie
// outside the classic ranges, by quantity. Every front end summarises a
// sweep from this.
struct SweepTally {
    std::int64_t points = 0;
    std::int64_t unanswered = 0;
    std::int64_t warned = 0;  // points with a value outside its classic range
    std::array<std::int64_t, kQuantityCount> outside{};  // points outside, per quantity
    void Add(const SweepRow& row);
    // A point solved elsewhere (a comparison's): whether it has an answer,
    // and which values lie outside their classic range.
    void Add(bool answered, const std::array<bool, kQuantityCount>& outside);
    // "3 of 12 points lie outside the classic ranges (angle, strike): an
    // extrapolation"; empty when none does.
    std::string WarningSummary() const;
};

// Solves every point of a checked sweep in order, the first axis slowest
// (paired: index[0] counts the points, index[1] stays 0), and hands each row
// to `onRow` (which may keep nothing from it).
void RunSweep(const SweepSpec& spec, const std::function<void(const SweepRow&)>& onRow);

// "diameter_mm", "strike_ft_s", "kfactor_metric": a quantity's column in
// the answer unit of `settings`, K's named by its convention.
std::string ColumnName(Quantity quantity, const Settings& settings);

// The sweep as CSV text.
//
// Long: `diameter_mm,weight_kg,angle_deg,thickness_mm,kfactor_metric,strike_m_s,status,warnings`
// (names per ColumnName), one line per point, the unknown's cell empty and
// `status` saying why when there is no answer, empty otherwise; `warnings`
// names the values outside their classic range ("angle outside 0 to 45
// deg"), empty when none.
//
// Wide (two axes): the first axis's column, then one column per value of the
// second headed like `strike_m_s=600`, holding the solved values (empty when
// none); one line per value of the first axis.
//
// Numbers are the shortest decimals that read back as the same double, or
// have `digits` significant digits when asked (FormatNumber).
class SweepCsv {
public:
    SweepCsv(const SweepSpec& spec, bool wide, std::optional<int> digits = std::nullopt);

    // The header line, with its line break.
    std::string Header() const;
    // Appends what `row` completes: its line (long), or the table's line once
    // the last value of the second axis is in (wide).
    void AppendRow(const SweepRow& row, std::string& out);

private:
    void AppendNumber(int column, double value, std::string& out);

    SweepSpec spec_;
    ClassicRanges ranges_;
    bool wide_;
    std::optional<int> digits_;
    Quantity unknown_;
    // The last value written in each column and its text: fixed values and
    // the slow axis are formatted once, not once per row.
    std::array<double, kQuantityCount> lastValue_{};
    std::array<std::string, kQuantityCount> lastText_;
    std::array<bool, kQuantityCount> haveLast_{};
};

}  // namespace demarre::engine
