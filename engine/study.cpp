#include "engine/study.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace demarre::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// More points than a chart or a table on screen can show.
constexpr double kMaxValues = 100000;

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

Unit DefaultFor(Quantity q, UnitSystem system) {
    return Info(q).kind == Kind::factor ? Unit::none : DefaultUnit(Info(q).kind, system);
}

// A field's measure, or why it has none.
std::optional<Measure> ReadField(std::string_view text, Kind kind, Unit unit, std::string& error) {
    text = Trimmed(text);
    if (text.empty()) {
        error = "is empty";
        return std::nullopt;
    }
    return ParseMeasure(text, kind, unit, error);
}

std::optional<double> ReadIn(std::string_view text, Kind kind, Unit unit, std::string& error) {
    const auto measure = ReadField(text, kind, unit, error);
    if (!measure) return std::nullopt;
    return static_cast<double>(measure->number * ConversionFactor(measure->unit, unit));
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

SolveView EvaluateSolve(const SolveSection& solve, const SettingsSection& settingsSection) {
    SolveView view;
    const Quantity unknown = solve.unknown;
    Problem problem;
    std::string firstFault;
    for (const Quantity q : kAllQuantities) {
        if (q == unknown) continue;
        const SolveRow& row = solve.rows[Index(q)];
        std::string error;
        if (auto measure = ReadField(row.text, Info(q).kind, row.unit, error))
            problem.given[Index(q)] = *measure;
        else {
            view.fieldErrors[Index(q)] = error;
            if (firstFault.empty()) firstFault = std::string(Info(q).label) + ": " + error;
        }
    }
    const auto settings = ReadSettings(settingsSection, view.exponentError);
    if (firstFault.empty() && !settings) firstFault = view.exponentError;
    if (!firstFault.empty()) {
        view.result = firstFault;
        return view;
    }

    const Solution solution = Solve(problem, *settings);
    if (solution.result.status != Status::solved) {
        if (solution.result.status == Status::invalid)
            view.fieldErrors[Index(solution.result.field)] = solution.error;
        view.result = solution.error;
        return view;
    }
    const Unit shown = solve.rows[Index(unknown)].unit;
    view.solved = true;
    view.answer =
        static_cast<double>(solution.result.value * ConversionFactor(solution.unit, shown));
    view.answerText = SixDigits(view.answer);
    view.result = std::string(Info(unknown).name) + " " + view.answerText;
    if (shown != Unit::none) view.result.append(" ").append(Info(shown).symbol);
    view.warnings = solution.warnings;
    view.working = WorkingLines(solution, *settings);
    return view;
}

std::vector<Unit> InputUnits(Kind kind) {
    if (kind == Kind::factor) return {Unit::none};
    std::vector<Unit> units;
    for (int i = 0; i <= static_cast<int>(Unit::foot_per_second); ++i) {
        const UnitInfo& info = Info(static_cast<Unit>(i));
        if (info.kind == kind && UnitBySymbol(info.symbol) == info.unit) units.push_back(info.unit);
    }
    return units;
}

std::string ConvertText(std::string_view text, Kind kind, Unit from, Unit to) {
    std::string error;
    const auto measure = ReadField(text, kind, from, error);
    if (!measure) return std::string(text);
    const double converted =
        static_cast<double>(measure->number * ConversionFactor(measure->unit, to));
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.12g", converted);
    return buffer;
}

std::optional<std::vector<double>> ReadValues(std::string_view text, Kind kind, Unit unit,
                                              std::string& error) {
    std::vector<double> values;
    const auto parts = Split(text, ':');
    if (parts.size() == 3) {
        std::string fault;
        const auto start = ReadIn(parts[0], kind, unit, fault);
        const auto stop = start ? ReadIn(parts[1], kind, unit, fault) : std::nullopt;
        const auto step = stop ? ReadIn(parts[2], kind, unit, fault) : std::nullopt;
        if (!step) {
            error = "'" + std::string(text) + "': " + fault;
            return std::nullopt;
        }
        const double steps = (*stop - *start) / *step;
        if (*step == 0 || !std::isfinite(steps) || steps < -1e-9) {
            error = "'" + std::string(text) +
                    "': the step must be non-zero and point from start to stop";
            return std::nullopt;
        }
        if (steps > kMaxValues) {
            error = "'" + std::string(text) + "': more than 100000 values";
            return std::nullopt;
        }
        const auto count = static_cast<long>(std::floor(steps + 1e-9)) + 1;
        for (long i = 0; i < count; ++i) values.push_back(*start + static_cast<double>(i) * *step);
        return values;
    }
    if (parts.size() != 1) {
        error = "'" + std::string(text) + "' is neither START:STOP:STEP nor a list V1,V2,...";
        return std::nullopt;
    }
    for (const std::string_view part : Split(text, ',')) {
        std::string fault;
        const auto value = ReadIn(part, kind, unit, fault);
        if (!value) {
            error = "'" + std::string(Trimmed(part)) + "' " +
                    (fault == "is empty" ? "is an empty value" : fault);
            return std::nullopt;
        }
        if (values.size() >= kMaxValues) {
            error = "more than 100000 values";
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

CompareTable EvaluateCompare(const CompareSection& compare,
                             const SettingsSection& settingsSection) {
    CompareTable table;
    const auto settings = ReadSettings(settingsSection, table.error);
    if (!settings) return table;
    const UnitSystem units = settings->units;
    table.varied = compare.varied;
    table.variedUnit = DefaultFor(compare.varied, units);
    table.thicknessUnit = AnswerUnit(Quantity::thickness, *settings);
    const Quantity fixed = compare.varied == Quantity::strike ? Quantity::angle : Quantity::strike;

    // A field as a measure, or the table's error naming where it is.
    const auto read = [&](Quantity q, const std::string& text,
                          const std::string& where) -> std::optional<Measure> {
        std::string error;
        auto measure = ReadField(text, Info(q).kind, DefaultFor(q, units), error);
        if (measure && !PhysicalFault(q, *measure).empty())
            error = InvalidMessage(q, *measure);
        else if (measure)
            return measure;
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
    if (auto points =
            ReadValues(compare.values, Info(compare.varied).kind, table.variedUnit, table.error))
        table.points = std::move(*points);
    else {
        table.error = std::string(Info(compare.varied).label) + " values " + table.error;
        return table;
    }

    std::vector<std::array<Measure, kQuantityCount>> given;
    for (std::size_t i = 0; i < compare.shells.size(); ++i) {
        const Shell& shell = compare.shells[i];
        std::string name = shell.name.empty() ? "Shell " + std::to_string(i + 1) : shell.name;
        std::array<Measure, kQuantityCount> point = common;
        for (const auto& [q, text] : {std::pair{Quantity::diameter, &shell.diameter},
                                      std::pair{Quantity::weight, &shell.weight},
                                      std::pair{Quantity::kfactor, &shell.kfactor}}) {
            const bool blank = Trimmed(*text).empty();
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
    table.thickness.reserve(table.points.size());
    for (const double value : table.points) {
        std::vector<double> row;
        row.reserve(given.size());
        for (auto& point : given) {
            point[Index(compare.varied)] = {value, table.variedUnit};
            const PointResult result = solver.Solve(point);
            row.push_back(result.status == Status::solved ? result.value : kNaN);
        }
        table.thickness.push_back(std::move(row));
    }
    return table;
}

std::string CsvCell(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string CompareCsv(const CompareTable& table) {
    const auto column = [](Quantity q, Unit unit) {
        std::string name(Info(q).name);
        if (unit != Unit::none) name.append("_").append(Info(unit).columnSuffix);
        return name;
    };
    std::string csv = column(table.varied, table.variedUnit);
    for (const std::string& shell : table.shells)
        csv += "," + CsvCell(column(Quantity::thickness, table.thicknessUnit) + "=" + shell);
    csv += "\n";
    for (std::size_t i = 0; i < table.points.size(); ++i) {
        csv += ShortestDecimal(table.points[i]);
        for (const double value : table.thickness[i]) {
            csv += ",";
            if (!std::isnan(value)) csv += ShortestDecimal(value);
        }
        csv += "\n";
    }
    return csv;
}

}  // namespace demarre::engine
