#include "cli/solve_command.h"

#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "cli/general_options.h"
#include "cli/messages.h"
#include "engine/relation.h"

namespace demarre::cli {
namespace {

using engine::Quantity;

std::string JsonNumber(long double value) { return engine::ShortestDecimal(static_cast<double>(value)); }

std::string JsonWorking(const engine::Solution& s, const engine::Settings& settings) {
    const engine::Working w = engine::WorkingOf(s, settings);
    std::string out = "{\"k_convention\": " + JsonString(engine::Name(settings.kConvention)) + ", \"inputs\": {";
    for (const Quantity q : engine::kAllQuantities) {
        if (q != Quantity::diameter) out += ", ";
        out += JsonString(engine::Info(q).name) + ": " + JsonNumber(w.relation[engine::Index(q)]);
    }
    out += "}, \"units\": {";
    for (const Quantity q : engine::kAllQuantities) {
        if (q != Quantity::diameter) out += ", ";
        const engine::Kind kind = engine::Info(q).kind;
        const engine::Unit unit =
            kind == engine::Kind::factor ? engine::Unit::none : engine::RelationUnit(kind, settings.kConvention);
        out += JsonString(engine::Info(q).name) + ": " +
               (unit == engine::Unit::none ? "null" : JsonString(engine::Info(unit).symbol));
    }
    out += "}, \"terms\": {\"diameter\": " + JsonNumber(w.diameterTerm) +
           ", \"thickness\": " + JsonNumber(w.thicknessTerm) + ", \"weight\": " + JsonNumber(w.weightTerm) +
           ", \"obliquity\": " + JsonNumber(w.obliquityTerm) + "}, \"answer\": " +
           engine::ShortestDecimal(s.result.value) + ", \"strike_back\": " + JsonNumber(w.strikeBack) +
           ", \"relative_difference\": " + JsonNumber(w.relativeDifference) + "}";
    return out;
}

std::string JsonWarnings(const std::vector<std::string>& warnings) {
    std::string out = "[";
    for (std::size_t i = 0; i < warnings.size(); ++i) out += (i ? ", " : "") + JsonString(warnings[i]);
    return out + "]";
}

// An error with its exit status, as text on standard error or as JSON.
int Fail(int status, const std::string& message, const std::string& jsonTail, bool json) {
    if (json) Write(stdout, "{\"error\": " + JsonString(message) + ", " + jsonTail + "}\n");
    else Write(stderr, "demarre-cli solve: " + Printable(message) + "\n");
    return status;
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
        "one quantity left out, 4 no angle perforates the plate.",
        "demarre-cli solve");
    GeneralOptions options;
    bool json = false, working = false;
    AddGeneralOptions(app, options);
    app.add_flag("--json", json, "print the outcome as one JSON object");
    app.add_flag("--working", working, "show the steps: inputs in the K convention's units, terms, check");
    if (const auto status = ParseOrExit(app, argc, argv)) return *status;

    std::string error;
    const auto settings = ReadSettings(options, error);
    if (!settings) return UsageError(app, error, json);

    engine::Problem problem;
    for (const Quantity q : engine::kAllQuantities) {
        const auto& text = options.values[engine::Index(q)];
        if (!text) continue;
        problem.given[engine::Index(q)] = ReadValue(q, *text, *settings, error);
        if (!problem.given[engine::Index(q)])
            return Fail(kExitFailed, error, "\"field\": " + JsonString(engine::Info(q).name), json);
    }
    if (!engine::Unknown(problem))
        return Fail(kExitGate, "leave exactly one of diameter, weight, angle, thickness, kfactor and strike out",
                    "\"field\": null", json);

    const engine::Solution s = engine::Solve(problem, *settings);
    const std::string name(engine::Info(s.solved).name);
    switch (s.result.status) {
        case engine::Status::solved: break;
        case engine::Status::no_angle: return Fail(kExitNoAngle, s.error, "\"solved\": " + JsonString(name), json);
        case engine::Status::invalid:
        case engine::Status::unbounded:
            return Fail(kExitFailed, s.error, "\"field\": null, \"solved\": " + JsonString(name), json);
    }

    const std::string unit = s.unit == engine::Unit::none ? "" : std::string(engine::Info(s.unit).symbol);
    std::string out;
    if (json) {
        out = "{\"solved\": " + JsonString(name) + ", \"value\": " + engine::ShortestDecimal(s.result.value) +
              ", \"unit\": " + (unit.empty() ? "null" : JsonString(unit)) +
              ", \"warnings\": " + JsonWarnings(s.warnings);
        if (working) out += ", \"working\": " + JsonWorking(s, *settings);
        out += "}\n";
    } else {
        for (const std::string& warning : s.warnings) Write(stderr, "demarre-cli solve: warning: " + warning + "\n");
        out = name + " " + engine::SixDigits(s.result.value) + (unit.empty() ? "" : " " + unit) + "\n";
        if (working)
            for (const std::string& line : engine::WorkingLines(s, *settings)) out += line + "\n";
    }
    Write(stdout, out);
    return kExitSolved;
}

}  // namespace demarre::cli
