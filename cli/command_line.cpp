#include "cli/command_line.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "classic/go_form.h"
#include "cli/batch.h"
#include "cli/compare_command.h"
#include "cli/exit_status.h"
#include "cli/fit_command.h"
#include "cli/messages.h"
#include "cli/range_command.h"
#include "cli/run_command.h"
#include "cli/solve_command.h"
#include "cli/streams.h"
#include "cli/sweep_command.h"
#include "engine/core/units.h"
#include "solver/number_reader.h"

namespace demarre::cli {

using classic::FieldName;
using classic::GoAnswer;
using classic::GoForm;
using classic::kFieldNames;
using classic::TrimPadding;

// The processors this process may run on. The web page's build has no
// affinity to ask (nor threads: it runs one).
int AvailableCores() {
#ifdef __EMSCRIPTEN__
    return 1;
#else
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

// --jobs N: a count from 1 to 1024, in plain decimal digits.
std::optional<int> JobCount(std::string_view text) {
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc{} || end != text.data() + text.size() || count < 1 || count > 1024 ||
        text.front() == '+')
        return std::nullopt;
    return count;
}

namespace {

constexpr const char* kUsage =
    "usage: demarre-cli [--diameter MM] [--weight KG] [--angle DEGREES]\n"
    "                   [--thickness MM] [--kfactor K] [--strike M/S] [--json]\n"
    "       demarre-cli --csv FILE [--jobs N]   (FILE may be - for standard input)\n"
    "       demarre-cli COMMAND [OPTIONS]       (COMMAND --help for its options)\n"
    "       demarre-cli --help | --version\n"
    "\n"
    "Commands, on the general relation V = K·d^D·b^B/(m^M·cos^A θ), in any units:\n"
    "  solve   solve any one quantity from the other five\n"
    "            demarre-cli solve --diameter 57 --weight 3.14 --angle 30 --thickness 114 "
    "--kfactor 2400\n"
    "  sweep   solve over a grid of one or two varied quantities, as CSV\n"
    "            demarre-cli sweep --diameter 75 --weight 6.8 --angle 0 --kfactor 2400 --vary "
    "strike=500:900:100\n"
    "  fit     fit K (and exponents) to observed strikes in a CSV file\n"
    "            demarre-cli fit examples/illustrative-shots.csv --free weight\n"
    "  compare the thickness each shell of a CSV catalogue perforates, as CSV\n"
    "            demarre-cli compare --shells examples/shells.csv --units imperial --vary "
    "strike=1500:2700:300 --angle 30\n"
    "  run     write a saved workbench study's tables as CSV\n"
    "            demarre-cli run examples/study.demarre.json --table compare\n"
    "  range   a gun's range table: elevation, time, strike and fall (and plates perforated)\n"
    "            demarre-cli range --diameter \"16 in\" --weight \"2700 lb\" --muzzle \"2500 "
    "ft/s\" "
    "--drag 1938 --ranges 20000 --range-units yd\n"
    "  zone    the ranges at which a belt and a deck both hold: the immune zone\n"
    "            demarre-cli zone --diameter \"16 in\" --weight \"2700 lb\" --muzzle \"2500 ft/s\" "
    "--drag 1938 --units imperial --kfactor 2400 --k-units metric --belt 12 --deck 6\n"
    "\n"
    "Without a command, the classic calculator:\n"
    "\n"
    "Each value is read exactly as if typed into that field of the calculator;\n"
    "an option left out is an empty field. Give diameter, weight and angle, and\n"
    "leave exactly one of thickness, K factor and strike velocity blank: it is\n"
    "solved and printed as 'strike 973.8'. --json prints the outcome as one JSON\n"
    "object instead.\n"
    "\n"
    "--csv reads a CSV file whose header names some of the columns diameter,\n"
    "weight, angle, thickness, kfactor and strike (other columns pass through),\n"
    "solves every row and writes the rows again with a last column 'status'.\n"
    "--jobs N solves on N threads (default: every core); the output is the same.\n"
    "\n"
    "Exit status: 0 solved (or the CSV file read whole), 1 a field out of range\n"
    "(or a malformed or unreadable CSV file), 2 a usage error, 3 not exactly one\n"
    "of thickness, K factor and strike velocity left blank, 5 the output could\n"
    "not be written.\n";

struct Options {
    std::array<std::optional<std::string_view>, engine::kQuantityCount> fields;
    bool json = false;
    std::optional<std::string_view> csv;
    std::optional<std::string_view> jobs;
};

// Parses `argv` into `options`; a usage error or --help ends the program with
// the returned status. After a fault the rest is still scanned for --json, so
// that the error is given as JSON wherever --json stands.
std::optional<int> Parse(int argc, const char* const* argv, Options& options) {
    std::string fault;
    const auto note = [&fault](std::string message) {
        if (fault.empty()) fault = std::move(message);
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            if (!fault.empty()) continue;
            Write(stdout, kUsage);
            return FinishOutput(kExitSolved);
        }
        if (arg == "--version") {
            if (!fault.empty()) continue;
            Write(stdout, "demarre-cli " DEMARRE_VERSION "\n");
            return FinishOutput(kExitSolved);
        }
        if (arg == "--json") {
            options.json = true;
            continue;
        }
        if (arg.substr(0, 2) != "--") {
            note("unexpected argument '" + std::string(arg) + "'");
            continue;
        }
        // --name VALUE or --name=VALUE; the value is taken as it is, even when
        // it starts with a dash.
        std::optional<std::string_view> value;
        if (const std::size_t equals = arg.find('='); equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
        }
        const std::string_view name = arg.substr(2);
        std::optional<std::string_view>* slot = nullptr;
        if (name == "csv") slot = &options.csv;
        if (name == "jobs") slot = &options.jobs;
        for (std::size_t f = 0; f < kFieldNames.size() && !slot; ++f)
            if (name == kFieldNames[f]) slot = &options.fields[f];
        if (!slot) {
            note("unknown option '" + std::string(arg) + "'");
            continue;
        }
        if (*slot) note("'" + std::string(arg) + "' is given twice");
        if (!value) {
            if (i + 1 == argc) {
                note("'" + std::string(arg) + "' needs a value");
                continue;
            }
            value = argv[++i];
        }
        if (!*slot) *slot = *value;
    }
    if (fault.empty() && options.jobs) {
        if (!options.csv)
            note("--jobs applies to --csv only");
        else if (!JobCount(*options.jobs))
            note("--jobs takes a count from 1 to 1024, not '" + std::string(*options.jobs) + "'");
    }
    if (fault.empty() && options.csv) {
        if (options.json)
            note("--json does not apply to --csv");
        else
            for (const auto& field : options.fields)
                if (field) note("--csv takes its fields from the file, not from options");
    }
    if (fault.empty()) return std::nullopt;
    return UsageError("demarre-cli", kUsage, fault, options.json);
}

// A given thickness, K factor or strike velocity that is not a number counts
// as blank, as in the window; a script is told that its value was not used.
// Blanks are the intended way of leaving a field out and pass quietly.
void WarnOfIgnoredValues(const Options& options) {
    for (const Quantity f : {Quantity::thickness, Quantity::kfactor, Quantity::strike}) {
        const std::optional<std::string_view>& text = options.fields[static_cast<int>(f)];
        if (!text || text->find_first_not_of(' ') == std::string_view::npos) continue;
        if (ReadNumber(*text)) continue;
        Write(stderr, "demarre-cli: warning: --" + std::string(FieldName(f)) + " '" +
                          Printable(*text) + "' is not a number; taken as blank\n");
    }
}

int SolveOnce(const Options& options) {
    std::array<std::string_view, engine::kQuantityCount> texts;
    for (std::size_t f = 0; f < texts.size(); ++f) texts[f] = options.fields[f].value_or("");
    WarnOfIgnoredValues(options);
    GoForm form;
    const GoAnswer answer = form.Go(texts);
    const GoOutcome::Kind kind = answer.outcome.kind;
    const int status = kind == GoOutcome::Kind::Solved        ? kExitSolved
                       : kind == GoOutcome::Kind::CheckFailed ? kExitFailed
                                                              : kExitGate;
    std::string line;
    if (options.json) {
        if (kind == GoOutcome::Kind::Solved) {
            line = "{\"solved\": " + JsonString(FieldName(answer.outcome.field)) +
                   ", \"text\": " + JsonString(answer.text) +
                   ", \"value\": " + engine::ShortestDecimal(answer.value) + "}";
        } else {
            line =
                "{\"error\": " + JsonString(answer.text) + ", \"field\": " +
                (kind == GoOutcome::Kind::CheckFailed ? JsonString(FieldName(answer.outcome.field))
                                                      : "null") +
                "}";
        }
        Write(stdout, line + "\n");
    } else if (kind == GoOutcome::Kind::Solved) {
        line.append(FieldName(answer.outcome.field)).append(" ").append(TrimPadding(answer.text));
        Write(stdout, line + "\n");
    } else {
        Write(stderr, std::string(answer.text) + "\n");
    }
    return status;
}

int RunBatch(std::string_view path, int jobs) {
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "standard input" : Printable(path);
    int fd = STDIN_FILENO;
    if (!standardInput) {
        fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            Write(stderr, "demarre-cli: cannot open " + name + ": " + std::strerror(errno) + "\n");
            return kExitFailed;
        }
    }
    FdSource input(fd);
    FdSink output(STDOUT_FILENO);
    BatchFault fault;
    BatchOptions batch;
    batch.jobs = jobs;
    const bool whole = RunCsvBatch(input, output, fault, batch);
    if (!standardInput) ::close(fd);
    if (whole) return kExitSolved;
    if (fault.writeFailed) {
        Write(stderr, WriteFailureMessage(fault.error));
        return kExitWriteFailed;
    }
    std::string message = "demarre-cli: " + name + ": ";
    if (fault.line > 0) message += "line " + std::to_string(fault.line) + ": ";
    Write(stderr, message + Printable(fault.text) + "\n");
    return kExitFailed;
}

}  // namespace

std::optional<int> RunCommand(int argc, const char* const* argv,
                              std::span<const Command> commands) {
    if (argc <= 1) return std::nullopt;
    for (const Command& command : commands)
        if (argv[1] == command.name) return FinishOutput(command.run(argc - 1, argv + 1));
    return std::nullopt;
}

int RunCommandLine(int argc, const char* const* argv) {
    // Nothing at all asked: say what can be asked rather than solve an empty form.
    if (argc <= 1)
        return UsageError("demarre-cli", kUsage, "give a command or the calculator's values",
                          false);
    // The general commands; everything else is the classic calculator.
    static constexpr Command kCommands[] = {
        {"solve", RunSolve},        {"sweep", RunSweepCommand},
        {"fit", RunFitCommand},     {"compare", RunCompareCommand},
        {"range", RunRangeCommand}, {"zone", RunZoneCommand},
        {"run", RunStudyCommand}};
    if (const std::optional<int> status = RunCommand(argc, argv, kCommands)) return *status;
    Options options;
    if (const std::optional<int> status = Parse(argc, argv, options)) return *status;
    const int status = options.csv ? RunBatch(*options.csv, options.jobs ? *JobCount(*options.jobs)
                                                                         : AvailableCores())
                                   : SolveOnce(options);
    return FinishOutput(status);
}

}  // namespace demarre::cli
