/*
 * Solves the relation for the one value left out, checks it when all six are given, or solves each
 * row of a CSV file. RunSolve parses the options, reads the settings and uses them to read the
 * given values into one Problem; from there --csv goes to SolveRows, --check to PrintCheck, and
 * otherwise engine::Solve gives the answer that is printed at the end. The order of these branches
 * matters, because each wants a different number of given values. The Json helpers return
 * fragments that are joined by hand, so commas and quotes need care where they meet.
 */
#include "cli/solve_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/general_options.h"
#include "cli/messages.h"
#include "cli/row_batch.h"
#include "engine/core/check.h"
#include "engine/core/k_convention.h"
#include "engine/core/relation.h"

namespace demarre::cli {
namespace {

using engine::Quantity;

// The value is narrowed to double before it is written, so digits that only the long double
// carries are dropped.
std::string JsonNumber(long double value) {
    return engine::ShortestDecimal(static_cast<double>(value));
}

std::string JsonStrings(const std::vector<std::string>& warnings) {
    std::string out = "[";
    for (std::size_t i = 0; i < warnings.size(); ++i)
        out += (i ? ", " : "") + JsonString(warnings[i]);
    return out + "]";
}

// Returns a bare object, without a key or line end, which RunSolve places under "working". The
// inputs are in the relation's own units while "answer" keeps the unit of the printed result, so
// the same quantity may show two different numbers.
std::string JsonWorking(const engine::Solution& s, const engine::Settings& settings) {
    const engine::Working w = engine::WorkingOf(s, settings);
    std::string out =
        "{\"k_convention\": " + JsonString(engine::Name(settings.kConvention)) + ", \"inputs\": {";
    for (const Quantity q : engine::kAllQuantities) {
        // The comma test relies on diameter being first in kAllQuantities; if another quantity
        // came first, the object would open with a comma and not parse. The loop over the units
        // relies on the same order.
        if (q != Quantity::diameter) out += ", ";
        out += JsonString(engine::Info(q).name) + ": " + JsonNumber(w.relation[engine::Index(q)]);
    }
    out += "}, \"units\": {";
    for (const Quantity q : engine::kAllQuantities) {
        if (q != Quantity::diameter) out += ", ";
        // A factor has no unit of its own, so RelationUnit is not asked for one and the JSON gets
        // null.
        const engine::Kind kind = engine::Info(q).kind;
        const engine::Unit unit = kind == engine::Kind::factor
                                      ? engine::Unit::none
                                      : engine::RelationUnit(kind, settings.kConvention);
        out += JsonString(engine::Info(q).name) + ": " +
               (unit == engine::Unit::none ? "null" : JsonString(engine::Info(unit).symbol));
    }
    // The relation holds its angle in radians, so angle_deg is converted here: 0.5235988 comes out
    // as about 30.
    out += "}, \"terms\": {\"diameter\": " + JsonNumber(w.diameterTerm) +
           ", \"thickness\": " + JsonNumber(w.thicknessTerm) +
           ", \"weight\": " + JsonNumber(w.weightTerm) +
           ", \"obliquity\": " + JsonNumber(w.obliquityTerm) +
           "}, \"answer\": " + engine::ShortestDecimal(s.result.value) +
           ", \"strike_back\": " + JsonNumber(w.strikeBack) +
           ", \"relative_difference\": " + JsonNumber(w.relativeDifference) + ", \"angle_deg\": " +
           JsonNumber(w.relation[engine::Index(Quantity::angle)] *
                      engine::ConversionFactor(engine::Unit::radian, engine::Unit::degree)) +
           ", \"rearranged\": " + JsonStrings(engine::RearrangedLines(s, settings)) + "}";
    return out;
}

constexpr std::string_view kProgram = "demarre-cli solve";

// solve --csv: every row of the file, the values of the options filling the
// rows that lack them.
int SolveRows(const std::string& path, const engine::RowDefaults& defaults, bool json, int jobs) {
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "standard input" : Printable(path);
    // Standard input is used as it stands: its descriptor is neither opened nor closed here.
    int fd = STDIN_FILENO;
    if (!standardInput) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            Write(stderr,
                  "demarre-cli solve: cannot open " + name + ": " + std::strerror(errno) + "\n");
            return kExitFailed;
        }
    }
    FdSource input(fd);
    FdSink output(STDOUT_FILENO);
    BatchFault fault;
    RowBatchOptions options;
    options.defaults = defaults;
    options.json = json;
    options.batch.jobs = jobs;
    const bool whole = RunRowBatch(input, output, fault, options);
    // `fault` carries its own error number, so closing the file first cannot overwrite what the
    // messages below report.
    if (!standardInput) ::close(fd);
    // A whole read counts as success even when some rows had no answer; those are told in the
    // output's status or error.
    if (whole) return kExitSolved;
    if (fault.writeFailed) {
        Write(stderr, WriteFailureMessage(fault.error));
        return kExitWriteFailed;
    }
    std::string message = "demarre-cli solve: " + name + ": ";
    // With a line number of 0 the message names just the input, followed by the reason.
    if (fault.line > 0) message += "line " + std::to_string(fault.line) + ": ";
    Write(stderr, message + Printable(fault.text) + "\n");
    return kExitFailed;
}

// `kConvention` must arrive as JSON text with its quotes, since it goes into the object as it is.
// `digits` shapes only the plain text, not the JSON numbers. The exit status is kExitSolved even
// for a plate that is not perforated, because the check itself was made.
int PrintCheck(const engine::CheckOutcome& c, std::optional<int> digits,
               const std::string& kConvention, bool json) {
    // A failed check need not point to one quantity, so c.field is tested before use and gives
    // null when empty.
    if (!c.Ok())
        return Fail(kProgram, kExitFailed, c.error, json,
                    "\"field\": " +
                        (c.field ? JsonString(engine::Info(*c.field).name) : std::string("null")));
    std::string out;
    if (json) {
        const auto number = [](double x) { return engine::ShortestDecimal(x); };
        out = "{\"checked\": true, \"strike\": " + number(c.strike) +
              ", \"strike_needed\": " + number(c.strikeNeeded) +
              ", \"relative_difference\": " + number(c.relativeDifference) +
              ", \"perforated\": " + (c.perforated ? "true" : "false") +
              ", \"thickness_perforated\": " + number(c.thicknessPerforated) +
              ", \"thickness_margin\": " + number(c.thicknessMargin) +
              ", \"strike_margin\": " + number(c.strikeMargin) +
              ", \"thickness_unit\": " + JsonString(engine::Info(c.thicknessUnit).symbol) +
              ", \"strike_unit\": " + JsonString(engine::Info(c.strikeUnit).symbol) +
              ", \"k_convention\": " + kConvention + ", \"warnings\": " + JsonStrings(c.warnings) +
              "}\n";
    } else {
        // Warnings go to standard error, so that standard output holds just the lines of the
        // check; with JSON they are inside the object instead.
        for (const std::string& warning : c.warnings)
            Write(stderr, "demarre-cli solve: warning: " + warning + "\n");
        for (const std::string& line : engine::CheckLines(c, digits)) out += line + "\n";
    }
    Write(stdout, out);
    return kExitSolved;
}

}  // namespace

int RunSolve(int argc, const char* const* argv) {
    CLI::App app(
        "Solves V = K·d^D·b^B/(m^M·cos^A θ) for the one quantity left out.\n\n"
        "Values are numbers with an optional unit, directly or after one space:\n"
        "lengths mm cm m in, weights kg g lb, angles deg rad, speeds m/s ft/s\n"
        "(--diameter \"16 in\", --strike 2500ft/s). Prints 'strike 973.836 m/s';\n"
        "values outside the classic ranges give a warning on standard error.\n\n"
        "Exit status: 0 solved, 1 an invalid value, 2 a usage error, 3 not exactly\n"
        "one quantity left out, 4 no angle perforates the plate, 5 the output could\n"
        "not be written.\n\n"
        "--csv FILE (- for standard input) solves every row of a CSV file for the one\n"
        "quantity it leaves without a value. Columns are found by name in any case,\n"
        "bare (in the unit of --units) or with a unit suffix as fit reads them\n"
        "(diameter_in, weight_lb, strike_ft_s); a k_convention column sets the K\n"
        "convention per row; a value option fills every row without that column or\n"
        "with an empty cell there. The rows come out with their columns untouched,\n"
        "then the answer in a column named with its unit (thickness_in), then\n"
        "status and warnings; with --json, one JSON object per row. Exit status\n"
        "with --csv: 0 the file was read whole (rows may have failed), 1 an\n"
        "unreadable or malformed file, 2 a usage error, 5 the output could not be\n"
        "written.",
        std::string(kProgram));
    GeneralOptions options;
    bool json = false, working = false, check = false;
    AddGeneralOptions(app, options);
    app.add_flag("--json", json, "print the outcome as one JSON object");
    app.add_flag(
        "--working", working,
        "show the steps: inputs in the K convention's units, the relation rearranged for the "
        "unknown with the numbers put in, the terms, the check");
    app.add_flag(
        "--check", check,
        "with all six values given: the relation's two sides, their relative difference, and "
        "whether the plate is perforated, with the margins in thickness and velocity");
    AddDigitsOption(app, options);
    // Optional strings tell an option left out from one that was given, which the tests on
    // combinations below depend on.
    std::optional<std::string> csv;
    std::optional<std::string> jobs;
    app.add_option("--csv", csv, "solve every row of this CSV file (- for standard input)")
        ->type_name("FILE");
    app.add_option("--jobs", jobs, "with --csv: answer rows on N threads (default: every core)")
        ->type_name("N");
    if (const auto status = ParseOrExit(app, argc, argv)) return *status;

    std::string error;
    const auto settings = ReadSettings(options, error);
    if (!settings) return UsageError(app.get_name(), app.help(), error, json);
    if (jobs && !csv) return UsageError(app.get_name(), app.help(), "--jobs needs --csv", json);
    if (working && csv)
        return UsageError(app.get_name(), app.help(), "--working does not go with --csv", json);
    if (check && csv)
        return UsageError(app.get_name(), app.help(), "--check does not go with --csv", json);
    const std::optional<int> jobCount = jobs ? JobCount(*jobs) : AvailableCores();
    if (!jobCount)
        return UsageError(app.get_name(), app.help(),
                          "--jobs takes a count from 1 to 1024, not '" + *jobs + "'", json);

    engine::Problem problem;
    // An option left out keeps its entry empty, and that emptiness is what marks the unknown
    // later. ReadValue takes the settings, so they must have been read by now. The first bad value
    // ends the command, with the quantity's name as the JSON "field".
    for (const Quantity q : engine::kAllQuantities) {
        const auto& text = options.values[engine::Index(q)];
        if (!text) continue;
        problem.given[engine::Index(q)] = ReadValue(q, *text, *settings, error);
        if (!problem.given[engine::Index(q)])
            return Fail(kProgram, kExitFailed, error, json,
                        "\"field\": " + JsonString(engine::Info(q).name));
    }
    const std::string kConvention = JsonString(engine::Name(settings->kConvention));
    // This must come before the tests on how many values are given: here they are only defaults
    // for the rows, so any number from none to six passes.
    if (csv) {
        engine::RowDefaults defaults;
        defaults.settings = *settings;
        defaults.values = problem.given;
        return SolveRows(*csv, defaults, json, *jobCount);
    }
    // With all six given nothing is unknown, so the test for exactly one unknown below would
    // refuse what --check needs: six values pass here and fail there, five the other way round.
    if (check) {
        bool allSix = true;
        for (const auto& value : problem.given) allSix = allSix && value.has_value();
        if (!allSix)
            return Fail(kProgram, kExitGate, "--check needs all six values given", json,
                        "\"field\": null");
        return PrintCheck(engine::Check(problem, *settings), options.digits, kConvention, json);
    }
    if (!engine::Unknown(problem))
        return Fail(
            kProgram, kExitGate,
            "leave exactly one of diameter, weight, angle, thickness, kfactor and strike out", json,
            "\"field\": null");

    const engine::Solution s = engine::Solve(problem, *settings);
    const std::string name(engine::Info(s.solved).name);
    switch (s.result.status) {
        case engine::Status::solved:
            break;
        case engine::Status::no_angle: {
            std::string tail = "\"solved\": " + JsonString(name);
            if (s.noAngle)
                tail +=
                    ", \"explanation\": " + JsonString(engine::NoAngleExplanation(*s.noAngle)) +
                    ", \"thickness_at_0\": " + engine::ShortestDecimal(s.noAngle->thicknessAtZero) +
                    ", \"strike_needed_at_0\": " + engine::ShortestDecimal(s.noAngle->strikeNeeded);
            // The return value of Fail is dropped because in plain text a second message follows
            // it. JSON already carries the explanation in `tail`, and a further line would fall
            // outside the object.
            Fail(kProgram, kExitNoAngle, s.error, json, tail);
            if (!json && s.noAngle)
                Write(stderr, "demarre-cli solve: " +
                                  engine::NoAngleExplanation(*s.noAngle, options.digits) + "\n");
            return kExitNoAngle;
        }
        // These outcomes have no answer to print and no single value to blame: "field" is null,
        // and "solved" names the quantity that was sought.
        case engine::Status::invalid:
        case engine::Status::unbounded:
        case engine::Status::term_unbounded:
            return Fail(kProgram, kExitFailed, s.error, json,
                        "\"field\": null, \"solved\": " + JsonString(name));
    }

    // An empty string stands for no unit, which JSON shows as null. Plain text prints the K
    // convention in its place, because a bare K does not say which units it is for.
    const std::string unit =
        s.unit == engine::Unit::none ? "" : std::string(engine::Info(s.unit).symbol);
    std::string out;
    if (json) {
        out = "{\"solved\": " + JsonString(name) +
              ", \"value\": " + engine::ShortestDecimal(s.result.value) +
              ", \"unit\": " + (unit.empty() ? "null" : JsonString(unit)) +
              ", \"k_convention\": " + kConvention + ", \"warnings\": " + JsonStrings(s.warnings);
        if (working) out += ", \"working\": " + JsonWorking(s, *settings);
        out += "}\n";
    } else {
        for (const std::string& warning : s.warnings)
            Write(stderr, "demarre-cli solve: warning: " + warning + "\n");
        out = name + " " + engine::NumberText(s.result.value, options.digits, 6) +
              (unit.empty() ? " (" + engine::KConventionLabel(settings->kConvention) + ")"
                            : " " + unit) +
              "\n";
        // The steps follow the answer line, so the first line of the output is the same with and
        // without --working.
        if (working)
            for (const std::string& line : engine::WorkingLines(s, *settings, options.digits))
                out += line + "\n";
    }
    Write(stdout, out);
    return kExitSolved;
}

}  // namespace demarre::cli
