#pragma once
// What each tab of a study shows, computed from its fields as typed: the
// window only displays these, and `demarre-cli run` writes the same tables.
//
//   SolveSection   --(EvaluateSolve)-->   the answer, the faults, the working
//   SweepSection   --(EvaluateSweep)-->   the sweep's CSV table and chart lines
//   CompareSection --(EvaluateCompare)--> thickness perforated per shell
//   FitSection     --(EvaluateFit)-->     K and the exponents fitted to a CSV file

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/relation.h"
#include "engine/core/sweep.h"
#include "engine/fit/fit.h"
#include "engine/io/read_watch.h"
#include "engine/study/study_file.h"

namespace demarre::engine {

struct SolveView {
    // Why a field cannot be used, per quantity ("'abc' is not a number");
    // empty for a good field and for the unknown.
    std::array<std::string, kQuantityCount> fieldErrors;
    std::string exponentError;  // a settings fault, naming the exponent
    bool solved = false;
    double answer = 0;       // in the solved row's unit
    std::string answerText;  // the answer to six significant digits
    // "strike 973.836 m/s" or "kfactor 2851.71 (imperial K: in, lb, ft/s)"
    // when solved; otherwise why not, naming the field.
    std::string result;
    std::vector<std::string> warnings;  // classic-range warnings
    // As `solve --working` prints it; when checking, the check as `solve
    // --check` prints it; for no angle, why (as `solve` explains it).
    std::vector<std::string> working;
    bool checked = false;  // all six given and the relation checked
};

// Solves the section's unknown, or with `check`, checks all six values:
// the result is then the verdict, "perforated, with ... to spare".
SolveView EvaluateSolve(const SolveSection& solve, const SettingsSection& settings);

// The units a value of `kind` may be typed in, in the order of the unit table
// (the K factor's is Unit::none alone).
std::vector<Unit> InputUnits(Kind kind);

// The values `quantity` takes for a "START:STOP:STEP" or "V1,V2,..." text,
// read as `sweep --vary` reads it, in `unit`. At most `limit` values; on
// failure, nothing, and `error` says why.
std::optional<std::vector<double>> AxisValues(Quantity quantity, std::string_view text,
                                              UnitSystem units, Unit unit, std::int64_t limit,
                                              std::string& error);

// The sweep a SweepSection describes, as `demarre-cli sweep` would run it
// with the same values; or why it cannot run (`fault.field` names a fixed
// value at fault). A value the command line would call a usage error (a zero
// step) is a value fault here: it is the file's, not the caller's.
struct SweepReading {
    std::optional<SweepSpec> spec;
    SweepFault fault;
};
SweepReading ReadSweep(const SweepSection& sweep, const SettingsSection& settings);

// What the Sweep tab shows: the CSV table and the chart's lines.
struct SweepTable {
    std::string error;              // why there is no table
    std::optional<Quantity> field;  // a fixed value at fault
    std::string csv;                // exactly as `demarre-cli sweep` writes it
    // The solved quantity against the first varied one, one line per value
    // of the second (or a single line, with one axis or paired ones), in the
    // answer units.
    Quantity x = Quantity::strike, y = Quantity::thickness;
    Unit xUnit = Unit::none, yUnit = Unit::none;
    std::vector<std::string> lineNames;  // "angle 30 deg"; one empty name for a single line
    std::vector<std::vector<std::pair<double, double>>> lines;  // solved points only
    // The points without an answer and those outside the classic ranges,
    // as `demarre-cli sweep` counts them on standard error.
    SweepTally tally;
};
// `limit` caps the grid's points: a window shows a table, not a data set.
// `onRow`, when given, sees every row as the table takes it (for a chart).
SweepTable EvaluateSweep(const SweepSection& sweep, const SettingsSection& settings,
                         std::int64_t limit,
                         const std::function<void(const SweepRow&)>& onRow = {});

struct CompareTable {
    Quantity varied = Quantity::strike;
    Unit variedUnit = Unit::metre_per_second;
    // The condition held fixed (the angle, or the strike), in its default unit.
    Quantity fixed = Quantity::angle;
    double fixedValue = 0;
    Unit fixedUnit = Unit::degree;
    Unit thicknessUnit = Unit::millimetre;
    std::vector<double> points;       // the varied values, in variedUnit
    std::vector<std::string> shells;  // the shells' names
    // thickness[point][shell] in thicknessUnit; NaN where there is none.
    std::vector<std::vector<double>> thickness;
    // Each cell a point of its own: those without an answer, and those with
    // a value (the shell's, the conditions' or the thickness) outside its
    // classic range, counted as a sweep counts its points.
    SweepTally tally;
    // Why there is no table, naming the shell and field; empty when there is.
    std::string error;
};

CompareTable EvaluateCompare(const CompareSection& compare, const SettingsSection& settings);

// The table as CSV: the varied quantity's column headed as a sweep heads it
// ("strike_m_s"), then one column per shell headed "thickness_mm=NAME";
// numbers as the shortest decimals that read back the same, empty where
// there is none.
std::string CompareCsv(const CompareTable& table, std::optional<int> digits = std::nullopt);

// What the Fit tab shows: the file read as `demarre-cli fit` reads it, and
// the fit with the study's units (for bare columns), K convention and
// given exponents, freeing those the section frees.
struct FitView {
    std::string path;  // the file read
    std::string
        fileError;  // the file cannot be used: cannot open, malformed, no header, a column missing
    std::string error;       // why there is no fit (fileError among others); empty when fitted
    bool cancelled = false;  // stopped on request (ReadWatch): error says so
    // The rows skipped, "line 7 skipped: the weight cell is empty", as the
    // command line reports them (the first kMaxFitSkipsKept of them).
    std::vector<std::string> skips;
    std::int64_t skipped = 0;
    FitOptions options;
    FitResult result;
    Unit strikeUnit = Unit::metre_per_second;
    std::vector<FitResidual> residuals;
    // The rows used, in file order, for the charts of the observed values.
    std::shared_ptr<const FitTable> table;
    std::string report;       // as `demarre-cli fit` prints it
    std::string residualCsv;  // as `demarre-cli fit --residuals` writes it
};
inline constexpr std::size_t kMaxFitSkipsKept = 10000;

// The most cells (shells × values) a comparison holds: its table is built in
// memory, a few tens of bytes a cell.
inline constexpr std::size_t kMaxCompareCells = 2'000'000;

// `folder` is where a relative path lies (the study's own); empty for
// the working directory. With `watch` (a window reading on another thread),
// the read posts its progress there and a stop request gives a view that is
// `cancelled`, with no fit.
FitView EvaluateFit(const FitSection& fit, const SettingsSection& settings,
                    const std::string& folder, ReadWatch* watch = nullptr);

}  // namespace demarre::engine
