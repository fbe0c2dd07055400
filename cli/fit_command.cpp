#include "cli/fit_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "cli/command_line.h"
#include "cli/general_options.h"
#include "cli/messages.h"
#include "cli/plot_loader.h"
#include "cli/streams.h"
#include "engine/fit.h"
#include "engine/fit_file.h"

namespace demarre::cli {
namespace {

constexpr std::size_t kWriteBlock = std::size_t{1} << 16;

int Fail(const std::string& message, bool json) {
    if (json) Write(stdout, "{\"error\": " + JsonString(message) + "}\n");
    else Write(stderr, "demarre-cli fit: " + Printable(message) + "\n");
    return kExitFailed;
}

std::string Number(double value) {
    return std::isfinite(value) ? engine::ShortestDecimal(value) : "null";
}

std::string Marked(const char* name, double value, bool fitted) {
    return std::string(name) + " exponent " + engine::SixDigits(value) + (fitted ? " (fitted)" : " (fixed)") + "\n";
}

std::string TextReport(const engine::FitResult& r, const engine::FitOptions& o, std::int64_t skipped) {
    const engine::UnitSystem k = o.settings.kConvention;
    std::string out = "kfactor " + engine::SixDigits(r.kfactor) + " (" + std::string(engine::Name(k)) + " K: " +
                      (k == engine::UnitSystem::metric ? "dm, kg, m/s" : "in, lb, ft/s") + ")\n";
    out += Marked("diameter", r.exponents.diameter, o.free.diameter);
    out += Marked("thickness", r.exponents.thickness, o.free.thickness);
    out += Marked("weight", r.exponents.weight, o.free.weight);
    out += Marked("obliquity", r.exponents.obliquity, false);
    out += "rows used " + std::to_string(r.rowsUsed) + ", skipped " + std::to_string(skipped) + "\n";
    out += "rms log residual " + engine::SixDigits(r.rmsLogResidual) + "\n";
    out += "R² of ln V " + (std::isfinite(r.rSquared) ? engine::SixDigits(r.rSquared) : "undefined (V never varies)") +
           "\n";
    out += "worst row: line " + std::to_string(r.worstLine) + ", relative residual " +
           engine::SixDigits(r.worstRelativeResidual) + "\n";
    return out;
}

std::string JsonReport(const engine::FitResult& r, const engine::FitOptions& o, std::int64_t skipped) {
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    return "{\"kfactor\": " + Number(r.kfactor) + ", \"k_convention\": " +
           JsonString(engine::Name(o.settings.kConvention)) + ", \"exponents\": {\"diameter\": " +
           Number(r.exponents.diameter) + ", \"thickness\": " + Number(r.exponents.thickness) +
           ", \"weight\": " + Number(r.exponents.weight) + "}, \"obliquity_exponent\": " +
           Number(r.exponents.obliquity) + ", \"fitted\": {\"diameter\": " + flag(o.free.diameter) +
           ", \"thickness\": " + flag(o.free.thickness) + ", \"weight\": " + flag(o.free.weight) +
           "}, \"rows_used\": " + std::to_string(r.rowsUsed) + ", \"rows_skipped\": " + std::to_string(skipped) +
           ", \"rms_log_residual\": " + Number(r.rmsLogResidual) + ", \"r_squared\": " + Number(r.rSquared) +
           ", \"worst_line\": " + std::to_string(r.worstLine) + ", \"worst_relative_residual\": " +
           Number(r.worstRelativeResidual) + "}\n";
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
        std::string text = "line,strike_observed,strike_model,relative_residual,outlier\n";
        bool written = true;
        plot::ChartData chart;
        const engine::Unit unit = data.strike.unit;
        const std::string symbol(engine::Info(unit).symbol);
        chart.title = "K " + engine::SixDigits(result.kfactor) + " (" +
                      std::string(engine::Name(settings->kConvention)) + "), exponents " +
                      engine::SixDigits(result.exponents.diameter) + ", " +
                      engine::SixDigits(result.exponents.thickness) + ", " +
                      engine::SixDigits(result.exponents.weight) + ", " + std::to_string(result.rowsUsed) + " rows";
        chart.xTitle = "fitted strike (" + symbol + ")";
        chart.yTitle = "observed strike (" + symbol + ")";
        chart.series.push_back({"rows", {}, {}, true});
        double low = std::numeric_limits<double>::infinity(), high = -low;
        engine::ForEachResidual(data, fitOptions, result, [&](const engine::FitResidual& row) {
            if (plotting) {
                chart.series[0].x.push_back(row.model);
                chart.series[0].y.push_back(row.observed);
                low = std::min({low, row.model, row.observed});
                high = std::max({high, row.model, row.observed});
            }
            if (!wantResiduals || !written) return;
            text += std::to_string(row.line) + "," + engine::ShortestDecimal(row.observed) + "," +
                    engine::ShortestDecimal(row.model) + "," + engine::ShortestDecimal(row.relative) + "," +
                    (row.outlier ? "true\n" : "false\n");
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
            chart.series.push_back({"y = x", {low, high}, {low, high}, false});
            if (!RenderPlot(chart, plotPath, error)) return Fail(error, json);
        }
    }
    Write(stdout, json ? JsonReport(result, fitOptions, skipped) : TextReport(result, fitOptions, skipped));
    return kExitSolved;
}

}  // namespace demarre::cli
