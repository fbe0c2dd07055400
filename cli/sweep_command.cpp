#include "cli/sweep_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "chart/sweep_chart.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/general_options.h"
#include "cli/messages.h"
#include "cli/plot_loader.h"
#include "cli/streams.h"
#include "engine/core/k_convention.h"
#include "engine/core/sweep.h"

namespace demarre::cli {
namespace {

using engine::Quantity;

// A chart's points are held in memory, unlike the CSV.
constexpr std::int64_t kMaxPlotPoints = 1'000'000;
constexpr std::size_t kWriteBlock = std::size_t{1} << 16;

constexpr std::string_view kProgram = "demarre-cli sweep";

}  // namespace

int RunSweepCommand(int argc, const char* const* argv) {
    CLI::App app(
        "Solves V = K·d^D·b^B/(m^M·cos^A θ) at every point of a grid: one or two\n"
        "quantities vary (--vary NAME=START:STOP:STEP or NAME=V1,V2,..., values with\n"
        "optional units as in solve), the others are given, and exactly one is left\n"
        "out and solved. Writes CSV, one row per point with all six values and a\n"
        "status; the first --vary changes slowest. With --zip the --vary lists (two\n"
        "or more, of equal length) are paired instead of crossed: the i-th point\n"
        "takes the i-th value of each.\n\n"
        "Exit status: 0 the grid was written (points without an answer included),\n"
        "1 an invalid value or an unwritable file, 2 a usage error (also a zero step,\n"
        "or one pointing away from STOP), 3 not exactly one quantity left to solve.",
        std::string(kProgram));
    GeneralOptions options;
    AddGeneralOptions(app, options);
    AddDigitsOption(app, options);
    std::vector<std::string> vary;
    std::string output, plotPath;
    bool wide = false, zip = false;
    app.add_option("--vary", vary, "a quantity to vary; once or twice (or more with --zip)")
        ->type_name("NAME=START:STOP:STEP|NAME=V1,V2,...")
        ->required()
        ->allow_extra_args(false);
    app.add_flag(
        "--wide", wide,
        "with two --vary: one row per value of the first, one column per value of the second");
    app.add_flag("--zip", zip, "pair the --vary lists value by value instead of crossing them");
    app.add_option("-o,--output", output, "write the CSV to FILE instead of standard output")
        ->type_name("FILE");
    app.add_option(
           "--plot", plotPath,
           "also draw the solved quantity against the first varied one, a line per value of the "
           "second, into FILE.svg or FILE.png")
        ->type_name("FILE");
    if (const auto status = ParseOrExit(app, argc, argv)) return *status;

    std::string error;
    const auto settings = ReadSettings(options, error);
    if (!settings) return UsageError(app.get_name(), app.help(), error, false);
    if (vary.size() > 2 && !zip)
        return UsageError(app.get_name(), app.help(),
                          "--vary is given once or twice (more with --zip)", false);

    engine::SweepSpec spec;
    spec.settings = *settings;
    spec.paired = zip;
    for (const std::string& text : vary) {
        engine::AxisReading parse = engine::ParseAxis(text, settings->units);
        if (!parse.axis) {
            if (parse.fault.kind == engine::SweepFault::Kind::usage)
                return UsageError(app.get_name(), app.help(), "--vary " + parse.fault.message,
                                  false);
            return Fail(kProgram, ExitStatus(parse.fault), parse.fault.message);
        }
        spec.axes.push_back(std::move(*parse.axis));
    }
    for (const Quantity q : engine::kAllQuantities) {
        const auto& text = options.values[engine::Index(q)];
        if (!text) continue;
        spec.fixed[engine::Index(q)] = ReadValue(q, *text, *settings, error);
        if (!spec.fixed[engine::Index(q)]) return Fail(kProgram, kExitFailed, error);
    }
    if (const auto fault = engine::CheckSweep(spec)) {
        if (fault->kind == engine::SweepFault::Kind::usage)
            return UsageError(app.get_name(), app.help(), fault->message, false);
        return Fail(kProgram, ExitStatus(*fault), fault->message);
    }
    if (wide && (spec.axes.size() != 2 || zip))
        return UsageError(app.get_name(), app.help(), "--wide needs two crossed --vary", false);
    if (const auto fault = wide ? engine::CheckWide(spec) : std::nullopt)
        return UsageError(app.get_name(), app.help(), "--wide: " + fault->message, false);
    const bool plotting = !plotPath.empty();
    const std::int64_t points = engine::SweepPoints(spec);
    if (plotting && !IsPlotFileName(plotPath))
        return UsageError(app.get_name(), app.help(),
                          "--plot takes a file name ending in .svg or .png", false);
    if (plotting && points > kMaxPlotPoints)
        return UsageError(
            app.get_name(), app.help(),
            "--plot draws at most 1000000 points; this grid has " + std::to_string(points), false);

    int fd = STDOUT_FILENO;
    if (!output.empty()) {
        fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return Fail(kProgram, kExitFailed,
                        "cannot write " + output + ": " + std::strerror(errno));
    }
    FdSink sink(fd);
    engine::SweepCsv csv(spec, wide, options.digits);
    std::string text = csv.Header();
    bool written = true;
    engine::SweepTally tally;
    plot::ChartData chart;
    if (plotting) chart = plot::SweepChart(spec);
    engine::RunSweep(spec, [&](const engine::SweepRow& row) {
        if (!written) return;
        csv.AppendRow(row, text);
        if (text.size() >= kWriteBlock) {
            written = sink.Write(text);
            text.clear();
        }
        tally.Add(row);
        if (plotting) plot::AddSweepRow(chart, spec, row);
    });
    if (written) written = sink.Write(text);
    const int closed = output.empty() ? 0 : ::close(fd);
    if (!written || closed != 0) {
        Write(stderr, WriteFailureMessage(errno));
        return kExitWriteFailed;
    }
    if (tally.unanswered > 0)
        Write(stderr, "demarre-cli sweep: " + std::to_string(tally.unanswered) + " of " +
                          std::to_string(points) + " points have no answer" +
                          (wide ? "" : " (see the status column)") + "\n");
    if (tally.warned > 0)
        Write(stderr, "demarre-cli sweep: warning: " + tally.WarningSummary() +
                          (wide ? "" : " (see the warnings column)") + "\n");
    if (const int status = plotting ? RenderPlot(chart, plotPath, error) : 0)
        return Fail(kProgram, status, error);
    return kExitSolved;
}

}  // namespace demarre::cli
