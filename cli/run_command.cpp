/*
 * Writes one table of a saved study as CSV, to standard output or to a file. RunStudyCommand loads
 * the text with ReadFile, parses it with engine::ReadStudy, then works in two stages: it evaluates
 * or checks the chosen table first, and opens the output only when that has succeeded. The first
 * stage fills exactly one of four optionals (fit, compare, sweep, range), and the second picks its
 * writer by which one is set. The sweep's rows are written in blocks as they are computed; the
 * other tables are handed over as whole strings.
 */
#include "cli/run_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/general_options.h"
#include "cli/messages.h"
#include "cli/range_command.h"
#include "cli/streams.h"
#include "engine/core/sweep.h"
#include "engine/fit/fit_report.h"
#include "engine/study/study.h"
#include "engine/study/study_file.h"

namespace demarre::cli {
namespace {

// Far more than any study; a bigger file is not one.
constexpr std::size_t kMaxStudySize = 16 * 1024 * 1024;

constexpr std::string_view kProgram = "demarre-cli run";

// The file's bytes, or why not.
std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[1 << 16];
    // fread returns 0 both at the end and on an error, so the loop ends either way and ferror must
    // tell them apart afterwards; without that test a partly read study would pass as whole.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) {
        text.append(buffer, n);
        // Testing inside the loop bounds the memory used: a longer file is given up at most one 64
        // KiB buffer past the limit. A file of exactly 16 MiB (16777216 bytes) still passes.
        if (text.size() > kMaxStudySize) {
            error = "larger than 16 MiB: not a study";
            return std::nullopt;
        }
    }
    if (std::ferror(file.get())) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    return text;
}

}  // namespace

int RunStudyCommand(int argc, const char* const* argv) {
    CLI::App app(
        "Writes a table of a study saved by demarre-workbench (FILE.demarre.json) as CSV:\n"
        "the Sweep tab's table exactly as `demarre-cli sweep` writes it for the same\n"
        "values, the Compare tab's (the varied quantity, then the thickness each\n"
        "shell perforates), or the Fit tab's: the fit as one CSV row (fit) or its\n"
        "residual table as `demarre-cli fit --residuals` writes it (residuals). The\n"
        "fit's CSV file, when relative, lies beside the study; its skipped rows are\n"
        "reported on standard error. range and zone write what `demarre-cli range` and\n"
        "`zone` write for the study's range section (its table files, when relative,\n"
        "lie beside the study).\n\n"
        "Exit status: 0 written, 1 the file or a value in it cannot be used (or the\n"
        "fit's data gives no fit), 2 usage, 3 the sweep leaves not exactly one\n"
        "quantity to solve, 5 the output could not be written.",
        std::string(kProgram));
    std::string path;
    std::string table = "sweep";
    std::string output;
    app.add_option("FILE", path, "The study (*.demarre.json)")->required();
    app.add_option("--table", table,
                   "Which table: sweep (default), compare, fit, residuals, range or zone")
        ->check(CLI::IsMember({"sweep", "compare", "fit", "residuals", "range", "zone"}));
    app.add_option("-o,--output", output, "Write the CSV to this file instead of standard output");
    GeneralOptions numbers;
    AddDigitsOption(app, numbers);
    if (const auto status = ParseOrExit(app, argc, argv)) return *status;

    std::string error;
    const auto text = ReadFile(path, error);
    if (!text) return Fail(kProgram, kExitFailed, path + ": " + error);
    const auto study = engine::ReadStudy(*text, error);
    if (!study) return Fail(kProgram, kExitFailed, path + ": " + error);

    // Relative paths in the study start from here, not from the working directory: "a/b.json"
    // gives "a", "b.json" gives ".", and "/b.json" is cut to an empty string, which becomes "/".
    const std::string folder = [&] {
        const std::string f =
            path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
        return f.empty() ? std::string("/") : f;
    }();

    // The fit is made before the output is opened: a fit that fails leaves
    // no empty file behind.
    std::optional<engine::FitView> fit;
    if (table == "fit" || table == "residuals") {
        fit = engine::EvaluateFit(study->fit, study->settings, folder);
        std::string skips;
        for (const std::string& skip : fit->skips)
            skips += "demarre-cli run: " + Printable(skip) + "\n";
        // `skipped` is the full count, while `skips` may hold fewer messages: 25 skipped with 20
        // messages adds "5 more rows skipped". The size is cast to a signed type so that the
        // comparison and the difference stay signed.
        if (fit->skipped > static_cast<std::int64_t>(fit->skips.size()))
            skips += "demarre-cli run: " +
                     std::to_string(fit->skipped - static_cast<std::int64_t>(fit->skips.size())) +
                     " more rows skipped\n";
        // The skipped rows are reported before the error is tested, so they are seen even when the
        // fit fails, where they may help to explain it.
        Write(stderr, skips);
        if (!fit->error.empty()) return Fail(kProgram, kExitFailed, "fit: " + fit->error);
    }

    // Everything is checked before the output is opened, and the output
    // replaces FILE only once written whole: a fault leaves FILE as it was.
    std::optional<engine::CompareTable> compare;
    std::optional<engine::SweepReading> sweep;
    std::optional<RangeRun> range;
    if (table == "range" || table == "zone") {
        range = RangeFromStudy(study->range, study->settings, folder, table == "zone");
        if (range->status != kExitSolved)
            return Fail(kProgram, range->status, table + ": " + range->error);
    } else if (table == "compare") {
        compare = engine::EvaluateCompare(study->compare, study->settings);
        if (!compare->error.empty())
            return Fail(kProgram, kExitFailed, "compare: " + compare->error);
    } else if (!fit) {
        // Only "sweep" gets here, as the other table names are dealt with above. Its exit status
        // is derived from the fault, where compare has a fixed one.
        sweep = engine::ReadSweep(study->sweep, study->settings);
        if (!sweep->spec)
            return Fail(kProgram, ExitStatus(sweep->fault), "sweep: " + sweep->fault.message);
    }

    OutputFile file;
    if (!output.empty() && !file.Open(output))
        return Fail(kProgram, kExitFailed, output + ": " + std::strerror(errno));
    FdSink sink(output.empty() ? STDOUT_FILENO : file.Fd());
    bool written = true;
    if (range) {
        written = sink.Write(range->out);
    } else if (fit) {
        written = sink.Write(table == "fit"
                                 ? engine::FitReportCsv(fit->result, fit->options, fit->skipped)
                                 : fit->residualCsv);
    } else if (compare) {
        written = sink.Write(engine::CompareCsv(*compare, numbers.digits));
    } else {
        // Streamed a block at a time, as sweep does: memory stays flat.
        const bool wide = study->sweep.wide && sweep->spec->axes.size() > 1 && !sweep->spec->paired;
        engine::SweepCsv csv(*sweep->spec, wide, numbers.digits);
        std::string block = csv.Header();
        engine::RunSweep(*sweep->spec, [&](const engine::SweepRow& row) {
            // The callback returns nothing, so after a failed write it just lets the remaining
            // rows pass; this also keeps a later success from setting `written` back to true.
            if (!written) return;
            csv.AppendRow(row, block);
            if (block.size() >= (1 << 16)) {
                written = sink.Write(block);
                block.clear();
            }
        });
        // Sends what is left since the last full block, which includes the header when the sweep
        // has few rows or none.
        if (written) written = sink.Write(block);
    }
    if (!written || (!output.empty() && !file.Commit())) {
        Write(stderr, WriteFailureMessage(errno));
        return kExitWriteFailed;
    }
    return kExitSolved;
}

}  // namespace demarre::cli
