/*
 * Turns the sections of a study, held as the text a user typed, into results ready to show: a
 * solved or checked problem, a sweep, a comparison table or a fit. The solve, sweep and compare
 * paths read each field as a measure, read the settings, and only then hand numbers to the engine,
 * so unreadable text stops an evaluation before any solving. Failures come back as text inside the
 * returned view or table. ReadSweep prepares the spec that EvaluateSweep runs, and CompareCsv
 * writes out the table that EvaluateCompare fills. The functions share no state beyond constants.
 */
#include "engine/study/study.h"

#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/check.h"
#include "engine/fit/fit_file.h"
#include "engine/fit/fit_report.h"
#include "engine/io/csv_writer.h"

namespace demarre::engine {
namespace {

// Marks a comparison cell that has no solution. CompareCsv tests for it and leaves that cell
// empty.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// More points than a chart or a table on screen can show.
constexpr std::int64_t kMaxValues = 100000;

// Strips spaces and tabs only, so other white space stays part of the text. The early return
// matters: for a blank text the first position is npos, and substr would throw on it.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The unit a bare number is read in. A factor kind has none, so it must not reach DefaultUnit.
Unit DefaultFor(Quantity q, UnitSystem system) {
    return Info(q).kind == Kind::factor ? Unit::none : DefaultUnit(Info(q).kind, system);
}

// A field's measure, or why it has none.
std::optional<Measure> ReadField(std::string_view text, Kind kind, Unit unit, std::string& error) {
    // A blank field gets its own short error before parsing. Callers put the field's label in
    // front of it, so the message must read on from a label.
    text = Trimmed(text);
    if (text.empty()) {
        error = "is empty";
        return std::nullopt;
    }
    return ParseMeasure(text, kind, unit, error);
}

// A study's text is no command line: what would be a usage fault there is
// a value in the file that cannot be used.
SweepFault AsValueFault(SweepFault fault) {
    // Only usage and size faults are recast; any other kind passes through, and the message and
    // field are kept.
    if (fault.kind == SweepFault::Kind::usage || fault.kind == SweepFault::Kind::size)
        fault.kind = SweepFault::Kind::value;
    return fault;
}

}  // namespace

// Solves for the unknown, or, with check set, tests a full set of values. All fields are read
// before anything is decided, so fieldErrors can mark several bad fields at once, while result
// carries the first fault in kAllQuantities order.
SolveView EvaluateSolve(const SolveSection& solve, const SettingsSection& settingsSection) {
    SolveView view;
    const Quantity unknown = solve.unknown;
    Problem problem;
    std::string firstFault;
    for (const Quantity q : kAllQuantities) {
        // The unknown's own text is ignored when solving, but a check needs a value for it too.
        if (q == unknown && !solve.check) continue;
        const SolveRow& row = solve.rows[Index(q)];
        std::string error;
        if (auto measure = ReadField(row.text, Info(q).kind, row.unit, error))
            problem.given[Index(q)] = *measure;
        else {
            view.fieldErrors[Index(q)] = error;
            if (firstFault.empty()) firstFault = std::string(Info(q).label) + ": " + error;
        }
    }
    // Read even when a field has already failed, so that exponentError is filled alongside the
    // field errors. A field's fault still takes precedence in result.
    const auto settings = ReadSettings(settingsSection, view.exponentError);
    if (firstFault.empty() && !settings) firstFault = view.exponentError;
    if (!firstFault.empty()) {
        view.result = firstFault;
        return view;
    }

    if (solve.check) {
        const CheckOutcome check = Check(problem, *settings);
        if (!check.Ok()) {
            if (check.field) view.fieldErrors[Index(*check.field)] = check.error;
            view.result = check.error;
            return view;
        }
        view.checked = true;
        view.working = CheckLines(check, std::nullopt);
        // The last working line doubles as the result, so CheckLines must return at least one line
        // and end with its conclusion.
        view.result = view.working.back();
        view.warnings = check.warnings;
        return view;
    }

    const Solution solution = Solve(problem, *settings);
    if (solution.result.status != Status::solved) {
        // Only an invalid status is charged to a field; other failures are reported in result
        // alone.
        if (solution.result.status == Status::invalid)
            view.fieldErrors[Index(solution.result.field)] = solution.error;
        view.result = solution.error;
        if (solution.noAngle) view.working = {NoAngleExplanation(*solution.noAngle)};
        return view;
    }
    // The unit chosen on the unknown's row takes no part in the solving; it only sets how the
    // answer is shown.
    const Unit shown = solve.rows[Index(unknown)].unit;
    view.solved = true;
    view.answer =
        static_cast<double>(solution.result.value * ConversionFactor(solution.unit, shown));
    view.answerText = SixDigits(view.answer);
    view.result = std::string(Info(unknown).name) + " " + view.answerText;
    // An answer without a unit is labelled with its K convention instead, since the bare number
    // would not say which convention it follows.
    if (shown != Unit::none)
        view.result.append(" ").append(Info(shown).symbol);
    else
        view.result += " (" + KConventionLabel(settings->kConvention) + ")";
    view.warnings = solution.warnings;
    view.working = WorkingLines(solution, *settings);
    return view;
}

// The units a field of this kind can be typed in, in enum order.
std::vector<Unit> InputUnits(Kind kind) {
    if (kind == Kind::factor) return {Unit::none};
    std::vector<Unit> units;
    // The loop ends at foot_per_second, so that must stay the last enumerator: a unit added after
    // it would not be offered.
    for (int i = 0; i <= static_cast<int>(Unit::foot_per_second); ++i) {
        const UnitInfo& info = Info(static_cast<Unit>(i));
        // The lookup by symbol must lead back to the same unit. Where two units share a symbol,
        // only the one the lookup returns is listed, as the other could not be reached by typing
        // it.
        if (info.kind == kind && UnitBySymbol(info.symbol) == info.unit) units.push_back(info.unit);
    }
    return units;
}

// Expands an axis text into plain numbers in `unit`. Bare numbers in the text are read under
// `units`. On failure it returns nothing and sets `error`.
std::optional<std::vector<double>> AxisValues(Quantity quantity, std::string_view text,
                                              UnitSystem units, Unit unit, std::int64_t limit,
                                              std::string& error) {
    // ParseAxis expects the form name=values, so the quantity's name is put in front of the text.
    const AxisReading parse =
        ParseAxis(std::string(Info(quantity).name) + "=" + std::string(text), units);
    if (!parse.axis) {
        error = parse.fault.message;
        return std::nullopt;
    }
    // The size is checked before the values are generated, so an oversized range costs no memory.
    if (parse.axis->Size() > limit) {
        error =
            std::string(Info(quantity).name) + ": more than " + std::to_string(limit) + " values";
        return std::nullopt;
    }
    std::vector<double> values;
    for (std::int64_t i = 0; i < parse.axis->Size(); ++i) {
        const Measure m = parse.axis->At(i);
        // Each point carries its own unit, so the conversion is looked up per point and not once
        // for the axis.
        values.push_back(static_cast<double>(m.number * ConversionFactor(m.unit, unit)));
    }
    return values;
}

// Builds a checked sweep spec, or a fault that names the first thing wrong. The spec is set only
// at the very end, so its presence alone tells a caller that every check passed.
SweepReading ReadSweep(const SweepSection& sweep, const SettingsSection& section) {
    SweepReading reading;
    SweepFault& fault = reading.fault;
    const auto settings = ReadSettings(section, fault.message);
    if (!settings) {
        fault.kind = SweepFault::Kind::value;
        return reading;
    }
    SweepSpec spec;
    spec.settings = *settings;
    // One axis has nothing to pair with: it is swept alone.
    spec.paired = sweep.paired && sweep.vary.size() > 1;
    // Marks the quantities that have an axis. Their entries in sweep.values are then ignored, as
    // is the unknown's, so stale text there cannot fail the sweep.
    std::array<bool, kQuantityCount> varied{};
    for (const SweepAxis& axis : sweep.vary) {
        const AxisReading parse =
            ParseAxis(std::string(Info(axis.quantity).name) + "=" + axis.values, settings->units);
        if (!parse.axis) {
            fault = AsValueFault(parse.fault);
            return reading;
        }
        varied[Index(axis.quantity)] = true;
        spec.axes.push_back(*parse.axis);
    }
    for (const Quantity q : kAllQuantities) {
        if (q == sweep.unknown || varied[Index(q)]) continue;
        std::string error;
        const auto measure =
            ReadField(sweep.values[Index(q)], Info(q).kind, DefaultFor(q, settings->units), error);
        if (!measure) {
            fault = {SweepFault::Kind::value, std::string(Info(q).label) + ": " + error, q};
            return reading;
        }
        spec.fixed[Index(q)] = *measure;
    }
    std::optional<SweepFault> check = CheckSweep(spec);
    // The wide layout needs two crossed axes. For a single or paired sweep the wide flag is passed
    // over without a fault, and EvaluateSweep applies the same condition when it writes the CSV.
    if (!check && sweep.wide && spec.axes.size() == 2 && !spec.paired) check = CheckWide(spec);
    if (check) {
        fault = AsValueFault(*check);
        return reading;
    }
    reading.spec = std::move(spec);
    return reading;
}

// Runs a sweep into chart lines, CSV text and a tally in one pass. `onRow`, when given, sees every
// row, solved or not, after it has been added to the CSV and the tally.
SweepTable EvaluateSweep(const SweepSection& sweep, const SettingsSection& settings,
                         std::int64_t limit, const std::function<void(const SweepRow&)>& onRow) {
    SweepTable table;
    const SweepReading reading = ReadSweep(sweep, settings);
    if (!reading.spec) {
        table.error = reading.fault.message;
        table.field = reading.fault.field;
        return table;
    }
    const SweepSpec& spec = *reading.spec;
    // Crossed, a line per value of the second axis; paired, one line.
    const bool two = spec.axes.size() > 1 && !spec.paired;
    const std::int64_t lineCount = two ? spec.axes[1].Size() : 1;
    // Dividing the limit avoids the overflow that multiplying two large sizes could cause. With a
    // limit of 1000 and 7 lines, 1000 / 7 gives 142, so 143 points per line are refused (1001 in
    // all) and 142 pass (994).
    if (spec.axes[0].Size() > limit / lineCount) {
        table.error = "more than " + std::to_string(limit) +
                      " points: narrow the ranges here, or run the sweep from the command line";
        return table;
    }
    table.x = spec.axes[0].quantity;
    table.y = SweepUnknown(spec);
    table.xUnit = AnswerUnit(table.x, spec.settings);
    table.yUnit = AnswerUnit(table.y, spec.settings);
    table.lines.resize(static_cast<std::size_t>(lineCount));
    for (std::int64_t i = 0; i < lineCount; ++i) {
        std::string name;
        if (two) {
            const Quantity q = spec.axes[1].quantity;
            const Unit unit = AnswerUnit(q, spec.settings);
            const Measure m = spec.axes[1].At(i);
            name = std::string(Info(q).name) + " " +
                   SixDigits(m.number * ConversionFactor(m.unit, unit));
            if (unit != Unit::none) name.append(" ").append(Info(unit).symbol);
        }
        table.lineNames.push_back(std::move(name));
    }
    SweepCsv csv(spec, sweep.wide && two);
    table.csv = csv.Header();
    // Unsolved rows reach the CSV and the tally but no line, so a line may hold fewer points than
    // its axis has values. The row's second index picks the line, and must be 0 when there is only
    // one.
    RunSweep(spec, [&](const SweepRow& row) {
        csv.AppendRow(row, table.csv);
        table.tally.Add(row);
        if (onRow) onRow(row);
        if (row.result.status == Status::solved)
            table.lines[static_cast<std::size_t>(row.index[1])].emplace_back(
                row.values[Index(table.x)], row.values[Index(table.y)]);
    });
    return table;
}

// Solves the thickness for each shell at each value of the varied quantity. thickness[i][j]
// belongs to point i and shell j, in the order of points and shells. Any bad field ends the
// evaluation with an error before a single cell is solved.
CompareTable EvaluateCompare(const CompareSection& compare,
                             const SettingsSection& settingsSection) {
    CompareTable table;
    const auto settings = ReadSettings(settingsSection, table.error);
    if (!settings) return table;
    const UnitSystem units = settings->units;
    table.varied = compare.varied;
    table.variedUnit = DefaultFor(compare.varied, units);
    table.thicknessUnit = AnswerUnit(Quantity::thickness, *settings);
    // Of strike and angle, one is varied and the other is held at a common value.
    const Quantity fixed = compare.varied == Quantity::strike ? Quantity::angle : Quantity::strike;

    // A field as a measure, or the table's error naming where it is.
    const auto read = [&](Quantity q, const std::string& text,
                          const std::string& where) -> std::optional<Measure> {
        std::string error;
        auto measure = ReadField(text, Info(q).kind, DefaultFor(q, units), error);
        // A value that parses may still be physically impossible, and is refused here with its own
        // message.
        if (measure && !PhysicalFault(q, *measure).empty())
            error = InvalidMessage(q, *measure);
        else if (measure)
            return measure;
        // Only the first error is kept, so later faults do not overwrite the one the user should
        // mend first.
        if (table.error.empty()) table.error = where + std::string(Info(q).label) + ": " + error;
        return std::nullopt;
    };

    std::array<Measure, kQuantityCount> common{};
    for (const auto& [q, text] :
         {std::pair{Quantity::diameter, &compare.diameter},
          std::pair{Quantity::weight, &compare.weight},
          std::pair{Quantity::kfactor, &compare.kfactor}, std::pair{fixed, &compare.fixed}}) {
        // A common value no shell uses may stay blank.
        if (q != fixed && Trimmed(*text).empty()) continue;
        if (auto m = read(q, *text, "common ")) common[Index(q)] = *m;
    }
    if (!table.error.empty()) return table;
    table.fixed = fixed;
    table.fixedUnit = DefaultFor(fixed, units);
    table.fixedValue = static_cast<double>(
        common[Index(fixed)].number * ConversionFactor(common[Index(fixed)].unit, table.fixedUnit));
    if (auto points = AxisValues(compare.varied, compare.values, units, table.variedUnit,
                                 kMaxValues, table.error))
        table.points = std::move(*points);
    else
        return table;
    // The table is held whole (the workbench shows it; run writes it).
    if (table.points.size() * compare.shells.size() > kMaxCompareCells) {
        table.error = "the comparison has " + std::to_string(compare.shells.size()) + " shells × " +
                      std::to_string(table.points.size()) + " values, more than " +
                      std::to_string(kMaxCompareCells) + " cells: compare fewer shells or values";
        table.points.clear();
        return table;
    }

    std::vector<std::array<Measure, kQuantityCount>> given;
    for (std::size_t i = 0; i < compare.shells.size(); ++i) {
        const Shell& shell = compare.shells[i];
        std::string name = shell.name.empty() ? "Shell " + std::to_string(i + 1) : shell.name;
        // Starts from the common values, which bring in the fixed quantity; the shell's three
        // fields are then written over the rest.
        std::array<Measure, kQuantityCount> point = common;
        for (const auto& [q, text] : {std::pair{Quantity::diameter, &shell.diameter},
                                      std::pair{Quantity::weight, &shell.weight},
                                      std::pair{Quantity::kfactor, &shell.kfactor}}) {
            const bool blank = Trimmed(*text).empty();
            // A blank field goes back to the common text. If that is blank too, reading it fails,
            // and the error names this shell with "(common)" and says the value is empty. This is
            // where a skipped blank common value comes to light.
            const std::string& source = blank ? (q == Quantity::diameter ? compare.diameter
                                                 : q == Quantity::weight ? compare.weight
                                                                         : compare.kfactor)
                                              : *text;
            if (auto m = read(q, source, "shell '" + name + "' " + (blank ? "(common) " : "")))
                point[Index(q)] = *m;
        }
        if (!table.error.empty()) return table;
        table.shells.push_back(std::move(name));
        given.push_back(point);
    }

    const PointSolver solver(*settings, Quantity::thickness);
    const ClassicRanges ranges(*settings);
    table.thickness.reserve(table.points.size());
    for (const double value : table.points) {
        std::vector<double> row;
        row.reserve(given.size());
        // Taken by reference: only the varied quantity's slot is rewritten for each value, and the
        // shell's other measures are reused throughout.
        for (auto& point : given) {
            point[Index(compare.varied)] = {value, table.variedUnit};
            const PointResult result = solver.Solve(point);
            const bool solved = result.status == Status::solved;
            row.push_back(solved ? result.value : kNaN);
            std::array<bool, kQuantityCount> outside{};
            for (const Quantity q : kAllQuantities)
                outside[Index(q)] =
                    q == Quantity::thickness
                        ? solved && ranges.Outside(q, {result.value, table.thicknessUnit})
                        : ranges.Outside(q, point[Index(q)]);
            table.tally.Add(solved, outside);
        }
        table.thickness.push_back(std::move(row));
    }
    return table;
}

// Reads the CSV file, fits it and gathers the report and residuals. The table is handed to the
// view only on success, so a view with an error carries none.
FitView EvaluateFit(const FitSection& fit, const SettingsSection& settingsSection,
                    const std::string& folder, ReadWatch* watch) {
    FitView view;
    if (fit.csv.empty()) {
        view.error = view.fileError = "the study names no CSV file";
        return view;
    }
    // A path starting with a slash, or any path when no folder is known, is used as written;
    // otherwise it is taken relative to the folder.
    view.path = fit.csv.front() == '/' || folder.empty() ? fit.csv : folder + "/" + fit.csv;
    const auto cancelled = [&view, watch] {
        if (!watch || !watch->Stopped()) return false;
        // A stopped evaluation returns a fresh view with just the path, the flag and the message,
        // so no partial skips or results remain. The path is copied before the old view is
        // replaced.
        FitView stopped;
        stopped.path = view.path;
        stopped.cancelled = true;
        stopped.error = "reading " + view.path + " was cancelled";
        view = std::move(stopped);
        return true;
    };
    auto table = std::make_shared<FitTable>(fit.columnUnits);
    view.fileError = ReadFitCsvFile(
        view.path, *table,
        [&view](std::int64_t line, const std::string& why) {
            // Every skipped line is counted, but only the first kMaxFitSkipsKept reasons are
            // stored, which bounds the memory a bad file can take.
            ++view.skipped;
            if (view.skips.size() < kMaxFitSkipsKept)
                view.skips.push_back("line " + std::to_string(line) + " skipped: " + why);
        },
        true, watch);
    // Tested before fileError, so that a stop is reported as a cancellation and not as a file
    // fault.
    if (cancelled()) return view;
    if (!view.fileError.empty()) {
        view.error = view.fileError;
        view.skips.clear();
        view.skipped = 0;
        return view;
    }
    const auto settings = ReadSettings(settingsSection, view.error);
    if (!settings) return view;
    view.options.settings = *settings;
    view.options.free = {fit.freeDiameter, fit.freeThickness, fit.freeWeight};
    const FitData data = table->Data();
    view.strikeUnit = data.strike.unit;
    view.result = Fit(data, view.options);
    // Fit is not given the watch, so a stop during it takes effect only here, once it has
    // finished.
    if (cancelled()) return view;
    if (!view.result.Ok()) {
        view.error = view.result.error;
        return view;
    }
    view.report = FitReportText(view.result, view.options, view.skipped);
    view.residualCsv = kFitResidualHeader;
    view.residuals.reserve(data.Rows());
    ForEachResidual(data, view.options, view.result, [&view](const FitResidual& row) {
        view.residuals.push_back(row);
        AppendFitResidual(row, view.residualCsv);
    });
    view.table = std::move(table);
    return view;
}

// One row per varied value and one column per shell, with numbers formatted to `digits`.
std::string CompareCsv(const CompareTable& table, std::optional<int> digits) {
    const auto column = [](Quantity q, Unit unit) {
        std::string name(Info(q).name);
        if (unit != Unit::none) name.append("_").append(Info(unit).columnSuffix);
        return name;
    };
    std::string csv = column(table.varied, table.variedUnit);
    // The whole heading, shell name included, goes through CsvCell, so a name with a comma in it
    // stays one cell.
    for (const std::string& shell : table.shells)
        csv += "," + CsvCell(column(Quantity::thickness, table.thicknessUnit) + "=" + shell);
    csv += "\n";
    for (std::size_t i = 0; i < table.points.size(); ++i) {
        csv += FormatNumber(table.points[i], digits);
        for (const double value : table.thickness[i]) {
            // The comma is written before the test, so an unsolved cell stays as an empty one and
            // later shells keep their columns.
            csv += ",";
            if (!std::isnan(value)) csv += FormatNumber(value, digits);
        }
        csv += "\n";
    }
    return csv;
}

}  // namespace demarre::engine
