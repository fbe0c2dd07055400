#include "cli/fit_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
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


// The fit's input, read once per pass: a file that can be read again is
// rewound; anything else (standard input, a pipe) is copied to an unnamed
// temporary file as the first pass reads it, and later passes read that.
class InputPasses {
public:
    ~InputPasses() {
        if (fd_ > STDIN_FILENO) ::close(fd_);
        if (copy_ >= 0) ::close(copy_);
    }

    bool Open(const std::string& path, std::string& error) {
        name_ = path == "-" ? "standard input" : path;
        fd_ = STDIN_FILENO;
        if (path != "-") {
            // The C library would stop at the NUL and open some other file.
            if (path.find('\0') != std::string::npos) {
                error = "cannot open " + path + ": the name holds a NUL byte";
                return false;
            }
            fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) {
                error = "cannot open " + path + ": " + std::strerror(errno);
                return false;
            }
        }
        if (::lseek(fd_, 0, SEEK_CUR) >= 0) return true;
        const char* folder = std::getenv("TMPDIR");
        const std::string directory = folder && *folder ? folder : "/tmp";
        copy_ = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (copy_ < 0) {
            error = name_ + " cannot be read twice, and no temporary file could be made in " + directory + ": " +
                    std::strerror(errno);
            return false;
        }
        return true;
    }

    const std::string& Name() const { return name_; }

    // One pass over the input through a fresh reading of its header.
    std::string Pass(engine::FitTable& table, const engine::FitSkipHandler& onSkip,
                     const engine::FitRowHandler& onRow) {
        const bool first = passes_++ == 0;
        int fd = fd_;
        if (!first) {
            fd = copy_ >= 0 ? copy_ : fd_;
            if (::lseek(fd, 0, SEEK_SET) < 0) return name_ + ": cannot be read again: " + std::strerror(errno);
        }
        if (first && copy_ >= 0) {
            CopyingSource source(fd_, copy_);
            std::string error = engine::StreamFitCsv(source, name_, table, onSkip, onRow);
            if (error.empty() && source.Failed())
                error = name_ + ": cannot keep a copy for the second pass: " + std::strerror(source.Error());
            return error;
        }
        engine::FdSource source(fd);
        return engine::StreamFitCsv(source, name_, table, onSkip, onRow);
    }

private:
    // Reads `from`, writing every byte read to `to` as well.
    class CopyingSource final : public engine::ByteSource {
    public:
        CopyingSource(int from, int to) : from_(from), sink_(to) {}
        std::ptrdiff_t Read(char* buffer, std::size_t size) override {
            const std::ptrdiff_t n = from_.Read(buffer, size);
            if (n > 0 && !failed_ && !sink_.Write(std::string_view(buffer, static_cast<std::size_t>(n)))) {
                failed_ = true;
                error_ = errno;
            }
            return failed_ ? 0 : n;
        }
        bool Failed() const { return failed_; }
        int Error() const { return error_; }

    private:
        engine::FdSource from_;
        FdSink sink_;
        bool failed_ = false;
        int error_ = 0;
    };

    std::string name_;
    int fd_ = -1;
    int copy_ = -1;
    int passes_ = 0;
};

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

    // The file is read in passes, holding no row: the least squares, then
    // the residuals' sizes and the worst row (which need the fit), then,
    // when asked, each row's residual (whose outlier mark needs those
    // sizes). An input that cannot be read again (standard input, a pipe)
    // is kept in an unnamed temporary file as the first pass reads it.
    InputPasses input;
    if (!input.Open(file, error)) return Fail(error, json);
    engine::FitOptions fitOptions;
    fitOptions.settings = *settings;
    fitOptions.free = *free;
    std::int64_t skipped = 0;
    std::string skips;  // reports of skipped rows, written in blocks
    const auto onSkip = [&](std::int64_t line, const std::string& why) {
        ++skipped;
        skips += "demarre-cli fit: line " + std::to_string(line) + " skipped: " + Printable(why) + "\n";
        if (skips.size() >= kWriteBlock) Write(stderr, skips), skips.clear();
    };
    const auto quiet = [](std::int64_t, const std::string&) {};
    engine::FitTable table(settings->units);
    std::optional<engine::FitAccumulator> fit;
    error = input.Pass(table, onSkip, [&](const engine::FitRow& row) {
        if (!fit) fit.emplace(table.Units(), fitOptions);
        fit->Add(row);
    });
    if (!error.empty()) return Fail(error, json);
    Write(stderr, skips);
    if (!fit) fit.emplace(table.Units(), fitOptions);
    if (!fit->Solve()) return Fail(fit->Result().error, json);
    error = input.Pass(table, quiet, [&](const engine::FitRow& row) { fit->AddResidual(row); });
    if (error.empty() && fit->ResidualRows() != fit->Rows()) error = input.Name() + ": changed while it was read";
    if (!error.empty()) return Fail(error, json);
    const engine::FitResult result = fit->Finish();
    const engine::FitUnits units = table.Units();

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
        plot::ChartData chart = plot::FitChart(result, settings->kConvention, units.strike);
        error = input.Pass(table, quiet, [&](const engine::FitRow& fitRow) {
            const engine::FitResidual row = engine::ResidualOf(fitRow, units, fitOptions, result);
            if (plotting) plot::AddFitRow(chart, row);
            if (!wantResiduals || !written) return;
            engine::AppendFitResidual(row, text);
            if (text.size() >= kWriteBlock) written = sink.Write(text), text.clear();
        });
        if (!error.empty()) {
            if (out >= 0) ::close(out);
            return Fail(error, json);
        }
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
