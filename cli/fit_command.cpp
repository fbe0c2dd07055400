#include "cli/fit_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/general_options.h"
#include "cli/messages.h"
#include "cli/plot_loader.h"
#include "cli/streams.h"
#include "engine/fit/fit.h"
#include "engine/fit/fit_file.h"
#include "engine/fit/fit_report.h"
#include "chart/fit_chart.h"

namespace demarre::cli {
namespace {

constexpr std::size_t kWriteBlock = std::size_t{1} << 16;

int Fail(const std::string& message, bool json, int status = kExitFailed) {
    if (json) Write(stdout, "{\"error\": " + JsonString(message) + "}\n");
    else Write(stderr, "demarre-cli fit: " + Printable(message) + "\n");
    return status;
}

}  // namespace

int RunFitCommand(int argc, const char* const* argv) {
    CLI::App app(
        "Fits K, by least squares on ln V, to observed strike velocities in a CSV\n"
        "file with a header (- for standard input). Columns are found by name in\n"
        "any case: diameter, weight, angle, thickness, strike, each bare (in the unit\n"
        "of --units) or with a unit suffix: _mm _cm _m _in, _kg _g _lb, _deg _rad,\n"
        "_m_s _ft_s. The angle may be absent (0°); other columns are ignored, so a\n"
        "sweep's output fits straight back. Rows with an empty or invalid cell are\n"
        "skipped and reported on standard error.\n\n"
        "Exit status: 0 fitted, 1 an unreadable file or no fit (no usable rows, too\n"
        "few rows, or data that cannot fix the free exponents), 2 a usage error.",
        "demarre-cli fit");
    GeneralOptions options;
    AddGeneralOptions(app, options, false);
    AddDigitsOption(app, options);
    std::string file, freeList, residualsPath, plotPath;
    bool json = false;
    app.add_option("FILE", file, "the CSV file, or - for standard input")->required();
    app.add_option("--free", freeList, "fit these exponents too: any of diameter, thickness, weight")
        ->type_name("LIST");
    app.add_flag("--json", json, "print the fit as one JSON object");
    app.add_option("--residuals", residualsPath,
                   "write line,strike_observed,strike_model,relative_residual,outlier to FILE")
        ->type_name("FILE");
    app.add_option("--plot", plotPath, "draw observed against fitted strike into FILE.svg or FILE.png")
        ->type_name("FILE");
    if (const auto status = ParseOrExit(app, argc, argv)) return *status;

    std::string error;
    const auto settings = ReadSettings(options, error);
    if (!settings) return UsageError(app, error, json);
    const auto free = engine::ParseFreeExponents(freeList, error);
    if (!free) return UsageError(app, "--free: " + error, json);
    if (!plotPath.empty() && !IsPlotFileName(plotPath))
        return UsageError(app, "--plot takes a file name ending in .svg or .png", json);

    engine::FitTable table(settings->units);
    std::int64_t skipped = 0;
    std::string skips;  // reports of skipped rows, written in blocks
    const auto onSkip = [&](std::int64_t line, const std::string& why) {
        ++skipped;
        skips += "demarre-cli fit: line " + std::to_string(line) + " skipped: " + Printable(why) + "\n";
        if (skips.size() >= kWriteBlock) Write(stderr, skips), skips.clear();
    };
    if (file == "-") {
        engine::FdSource source(STDIN_FILENO);
        error = engine::ReadFitCsv(source, "standard input", table, onSkip);
    } else {
        error = engine::ReadFitCsvFile(file, table, onSkip);
    }
    if (!error.empty()) return Fail(error, json);
    Write(stderr, skips);

    engine::FitOptions fitOptions;
    fitOptions.settings = *settings;
    fitOptions.free = *free;
    const engine::FitData data = table.Data();
    const engine::FitResult result = engine::Fit(data, fitOptions);
    if (!result.Ok()) return Fail(result.error, json);

    const bool wantResiduals = !residualsPath.empty(), plotting = !plotPath.empty();
    if (wantResiduals || plotting) {
        int out = -1;
        if (wantResiduals) {
            out = ::open(residualsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (out < 0) return Fail("cannot write " + residualsPath + ": " + std::strerror(errno), json);
        }
        FdSink sink(out);
        std::string text(engine::kFitResidualHeader);
        bool written = true;
        plot::ChartData chart = plot::FitChart(result, settings->kConvention, data.strike.unit);
        engine::ForEachResidual(data, fitOptions, result, [&](const engine::FitResidual& row) {
            if (plotting) plot::AddFitRow(chart, row);
            if (!wantResiduals || !written) return;
            engine::AppendFitResidual(row, text);
            if (text.size() >= kWriteBlock) written = sink.Write(text), text.clear();
        });
        if (wantResiduals) {
            if (written) written = sink.Write(text);
            if (::close(out) != 0) written = false;
            if (!written) {
                const int error = errno;
                Write(stderr, WriteFailureMessage(error));
                return kExitWriteFailed;
            }
        }
        if (plotting) {
            plot::FinishFitChart(chart);
            if (const int status = RenderPlot(chart, plotPath, error)) return Fail(error, json, status);
        }
    }
    Write(stdout, json ? engine::FitReportJson(result, fitOptions, skipped)
                       : engine::FitReportText(result, fitOptions, skipped, options.digits));
    return kExitSolved;
}

}  // namespace demarre::cli
