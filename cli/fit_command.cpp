#include "cli/fit_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "chart/fit_chart.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/fit_rows.h"
#include "cli/general_options.h"
#include "cli/messages.h"
#include "cli/plot_loader.h"
#include "cli/streams.h"
#include "engine/fit/fit.h"
#include "engine/fit/fit_file.h"
#include "engine/fit/fit_report.h"

namespace demarre::cli {
namespace {

constexpr std::size_t kWriteBlock = std::size_t{1} << 16;

constexpr std::string_view kProgram = "demarre-cli fit";

// The rows as the fit took them (logarithms and all), kept in an unnamed
// temporary file for the later passes, which read them back as doubles
// instead of reading and checking the CSV again.
class KeptRows {
public:
    KeptRows() = default;
    KeptRows(const KeptRows&) = delete;
    KeptRows& operator=(const KeptRows&) = delete;
    ~KeptRows() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Makes the file in TMPDIR (else /tmp); false with `error` set when it
    // cannot be made.
    bool Open(std::string& error) {
        const char* folder = std::getenv("TMPDIR");
        directory_ = folder && *folder ? folder : "/tmp";
        fd_ = ::open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
            // A file system without unnamed files: a named one, unlinked at once.
            std::string path = directory_ + "/demarre-fit-XXXXXX";
            fd_ = ::mkostemp(path.data(), O_CLOEXEC);
            if (fd_ >= 0) ::unlink(path.c_str());
        }
        if (fd_ < 0)
            error = std::string("no temporary file could be made in ") + directory_ + ": " +
                    std::strerror(errno);
        return fd_ >= 0;
    }

    void Keep(const engine::FitLogRow& row) {
        block_[held_++] = row;
        if (held_ == kBlock) WriteBlock();
    }

    // After the last Keep: false, with errno set, when the rows could not be written.
    bool Close() {
        WriteBlock();
        return !failed_;
    }

    // Each of the `rows` kept rows to `onRow`, in order; false, with errno
    // set, on a read error.
    template <typename OnRow>
    bool ForEach(std::size_t rows, OnRow&& onRow) {
        for (std::size_t first = 0; first < rows; first += kBlock) {
            const std::size_t count = std::min(kBlock, rows - first);
            if (!ReadAt(block_.data(), count, first)) return false;
            for (std::size_t i = 0; i < count; ++i) onRow(block_[i]);
        }
        return true;
    }

    // The residual sums of the `rows` kept rows, a part (FitAccumulator::
    // kResidualPart rows) at a time on `threads` threads, added to `fit` in
    // order; false, with errno set, on a read error.
    bool SumResiduals(engine::FitAccumulator& fit, std::size_t rows, int threads) {
        constexpr std::size_t kPart = engine::FitAccumulator::kResidualPart;
        const std::size_t partCount = (rows + kPart - 1) / kPart;
        std::vector<engine::FitAccumulator::ResidualPart> parts(partCount);
        std::atomic<std::size_t> next{0};
        std::atomic<int> readError{0};
        const auto sum = [&] {
            std::vector<engine::FitLogRow> block(kPart);
            for (std::size_t i; (i = next++) < partCount && readError == 0;) {
                const std::size_t count = std::min(kPart, rows - i * kPart);
                if (!ReadAt(block.data(), count, i * kPart)) {
                    readError = errno;
                    return;
                }
                parts[i] = fit.ResidualsOf({block.data(), count});
            }
        };
        std::vector<std::thread> helpers;
        for (int t = 1; t < threads && static_cast<std::size_t>(t) < partCount; ++t)
            helpers.emplace_back(sum);
        sum();
        for (std::thread& helper : helpers) helper.join();
        if (readError != 0) {
            errno = readError;
            return false;
        }
        for (const auto& part : parts) fit.AddResiduals(part);
        return true;
    }

private:
    static constexpr std::size_t kBlock = 4096;
    static_assert(std::is_trivially_copyable_v<engine::FitLogRow>);

    // Reads `count` rows from row `first` on; false, with errno set, when
    // they cannot all be read.
    bool ReadAt(engine::FitLogRow* rows, std::size_t count, std::size_t first) const {
        char* bytes = reinterpret_cast<char*>(rows);
        std::size_t left = count * sizeof(engine::FitLogRow);
        off_t at = static_cast<off_t>(first * sizeof(engine::FitLogRow));
        while (left > 0) {
            const ssize_t n = ::pread(fd_, bytes, left, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;  // fewer rows than were kept
                return false;
            }
            bytes += n;
            at += n;
            left -= static_cast<std::size_t>(n);
        }
        return true;
    }

    void WriteBlock() {
        if (held_ > 0 && !failed_) {
            FdSink sink(fd_);
            failed_ = !sink.Write(
                {reinterpret_cast<const char*>(block_.data()), held_ * sizeof(engine::FitLogRow)});
        }
        held_ = 0;
    }

    std::string directory_;
    int fd_ = -1;
    std::vector<engine::FitLogRow> block_ = std::vector<engine::FitLogRow>(kBlock);
    std::size_t held_ = 0;
    bool failed_ = false;
};

// The CSV is read on every core, in chunks smaller than the batch's: a
// chunk's rows come back as some 100 bytes each, three times their text,
// and the chunks held at once are most of the memory.
BatchOptions ReadOptions() {
    return {.jobs = AvailableCores(), .chunkBytes = std::size_t{1} << 17};
}

// The fit's input, read once per pass. The first pass reads the CSV on
// every core and keeps the rows as the fit took them; the later passes read
// those back. Where they cannot be kept (no temporary file, a full disk), a
// file that can be read again is read again instead; a pipe then cannot be
// fitted.
class InputPasses {
public:
    ~InputPasses() {
        if (fd_ > STDIN_FILENO) ::close(fd_);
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
        std::string why;
        keeping_ = kept_.Open(why);
        rereadable_ = ::lseek(fd_, 0, SEEK_CUR) >= 0;
        if (keeping_ || rereadable_) return true;
        error = name_ + " cannot be read twice, and " + why;
        return false;
    }

    const std::string& Name() const { return name_; }

    // The first pass: each usable row to `fit` and, when given, to `onRow`;
    // each skipped one to `onSkip`.
    std::string First(engine::FitTable& table, std::optional<engine::FitAccumulator>& fit,
                      const engine::FitOptions& options, const engine::FitSkipHandler& onSkip,
                      const engine::FitRowHandler& onRow) {
        engine::FdSource source(fd_);
        std::string error = ReadFitRows(
            source, name_, table, options.settings.kConvention, ReadOptions(), onSkip,
            [&](const engine::FitRow* row, const engine::FitLogRow& taken) {
                if (!fit) fit.emplace(table.Units(), options);
                if (row)
                    fit->Add(*row, taken);
                else
                    fit->Add(taken);
                if (keeping_) kept_.Keep(taken);
                if (onRow) onRow(*row);
            },
            static_cast<bool>(onRow));
        if (error.empty() && keeping_ && !kept_.Close()) {
            if (rereadable_)
                keeping_ = false;  // read it again instead
            else
                error = name_ + ": cannot keep its rows for the next pass: " + std::strerror(errno);
        }
        return error;
    }

    // The second pass: the residual sums, on every core when the rows were kept.
    std::string SumResiduals(engine::FitTable& table, engine::FitAccumulator& fit,
                             const engine::FitOptions& options) {
        if (keeping_) {
            if (!kept_.SumResiduals(fit, static_cast<std::size_t>(fit.Rows()), AvailableCores()))
                return name_ + ": cannot read its rows again: " + std::strerror(errno);
            return {};
        }
        return Again(table, fit, options,
                     [&](const engine::FitLogRow& row) { fit.AddResidual(row); });
    }

    // A later pass: every row the first pass used, in order, as `fit` took it.
    std::string Again(engine::FitTable& table, const engine::FitAccumulator& fit,
                      const engine::FitOptions& options,
                      const std::function<void(const engine::FitLogRow&)>& onRow) {
        if (keeping_) {
            if (!kept_.ForEach(static_cast<std::size_t>(fit.Rows()), onRow))
                return name_ + ": cannot read its rows again: " + std::strerror(errno);
            return {};
        }
        if (::lseek(fd_, 0, SEEK_SET) < 0)
            return name_ + ": cannot be read again: " + std::strerror(errno);
        engine::FdSource source(fd_);
        std::int64_t rows = 0;
        std::string error = ReadFitRows(
            source, name_, table, options.settings.kConvention, ReadOptions(),
            [](std::int64_t, const std::string&) {},
            [&](const engine::FitRow*, const engine::FitLogRow& taken) {
                ++rows;
                onRow(taken);
            },
            false);
        if (error.empty() && rows != fit.Rows()) error = name_ + ": changed while it was read";
        return error;
    }

private:
    std::string name_;
    int fd_ = -1;
    KeptRows kept_;
    bool keeping_ = false;
    bool rereadable_ = false;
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
        std::string(kProgram));
    GeneralOptions options;
    AddGeneralOptions(app, options, false);
    AddDigitsOption(app, options);
    std::string file, freeList, residualsPath, plotPath, plotViewName = "fitted";
    bool json = false;
    app.add_option("FILE", file, "the CSV file, or - for standard input")->required();
    app.add_option("--free", freeList,
                   "fit these exponents too: any of diameter, thickness, weight")
        ->type_name("LIST");
    app.add_flag("--json", json, "print the fit as one JSON object");
    app.add_option("--residuals", residualsPath,
                   "write line,strike_observed,strike_model,relative_residual,outlier to FILE")
        ->type_name("FILE");
    CLI::Option* plotOption =
        app.add_option("--plot", plotPath,
                       "draw observed against fitted strike (or the --plot-view) into FILE.svg or "
                       "FILE.png")
            ->type_name("FILE");
    app.add_option("--plot-view", plotViewName,
                   "what --plot draws: fitted (observed against fitted strike, the default), "
                   "thickness (observed thickness against strike) or strike (observed strike "
                   "against thickness), these two with the fitted relation's curve at the "
                   "rows' median diameter, weight and angle")
        ->type_name("VIEW")
        ->needs(plotOption);
    if (const auto status = ParseOrExit(app, argc, argv)) return *status;

    std::string error;
    const auto settings = ReadSettings(options, error);
    if (!settings) return UsageError(app.get_name(), app.help(), error, json);
    const auto free = engine::ParseFreeExponents(freeList, error);
    if (!free) return UsageError(app.get_name(), app.help(), "--free: " + error, json);
    if (!plotPath.empty() && !IsPlotFileName(plotPath))
        return UsageError(app.get_name(), app.help(),
                          "--plot takes a file name ending in .svg or .png", json);
    const std::optional<plot::FitPlotView> plotView = plot::FitPlotViewNamed(plotViewName);
    if (!plotView)
        return UsageError(
            app.get_name(), app.help(),
            "--plot-view takes fitted, thickness or strike, not '" + Printable(plotViewName) + "'",
            json);

    // The rows are taken in passes, holding none: the least squares, then
    // the residuals' sizes and the worst row (which need the fit), then,
    // when asked, each row's residual (whose outlier mark needs those
    // sizes). The CSV is read once, on every core; the later passes read
    // the rows as the first took them from an unnamed temporary file.
    InputPasses input;
    if (!input.Open(file, error)) return Fail(kProgram, kExitFailed, error, json);
    engine::FitOptions fitOptions;
    fitOptions.settings = *settings;
    fitOptions.free = *free;
    std::int64_t skipped = 0;
    std::string skips;  // reports of skipped rows, written in blocks
    const auto onSkip = [&](std::int64_t line, const std::string& why) {
        ++skipped;
        skips +=
            "demarre-cli fit: line " + std::to_string(line) + " skipped: " + Printable(why) + "\n";
        if (skips.size() >= kWriteBlock) Write(stderr, skips), skips.clear();
    };
    engine::FitTable table(settings->units);
    std::optional<engine::FitAccumulator> fit;
    // The thickness and strike views need each row's own values, which the
    // later passes do not keep: they are gathered on the first.
    const bool curvePlot = !plotPath.empty() && *plotView != plot::FitPlotView::fitted;
    std::optional<plot::FitCurveChart> curveChart;
    engine::FitRowHandler onRow;
    if (curvePlot)
        onRow = [&](const engine::FitRow& row) {
            if (!curveChart) curveChart.emplace(*plotView, table.Units());
            curveChart->Add(row);
        };
    error = input.First(table, fit, fitOptions, onSkip, onRow);
    if (!error.empty()) return Fail(kProgram, kExitFailed, error, json);
    Write(stderr, skips);
    if (!fit) fit.emplace(table.Units(), fitOptions);
    if (!fit->Solve()) return Fail(kProgram, kExitFailed, fit->Result().error, json);
    error = input.SumResiduals(table, *fit, fitOptions);
    if (!error.empty()) return Fail(kProgram, kExitFailed, error, json);
    const engine::FitResult result = fit->Finish();
    const engine::FitUnits units = table.Units();

    if (curvePlot) {
        if (!curveChart) curveChart.emplace(*plotView, units);
        if (const int status = RenderPlot(curveChart->Finish(result, fitOptions), plotPath, error))
            return Fail(kProgram, status, error, json);
    }
    const bool wantResiduals = !residualsPath.empty(), plotting = !plotPath.empty() && !curvePlot;
    if (wantResiduals || plotting) {
        int out = -1;
        if (wantResiduals) {
            out = ::open(residualsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (out < 0)
                return Fail(kProgram, kExitFailed,
                            "cannot write " + residualsPath + ": " + std::strerror(errno), json);
        }
        FdSink sink(out);
        std::string text(engine::kFitResidualHeader);
        bool written = true;
        plot::ChartData chart = plot::FitChart(result, settings->kConvention, units.strike);
        error = input.Again(table, *fit, fitOptions, [&](const engine::FitLogRow& fitRow) {
            const engine::FitResidual row = engine::ResidualOf(fitRow, result);
            if (plotting) plot::AddFitRow(chart, row);
            if (!wantResiduals || !written) return;
            engine::AppendFitResidual(row, text);
            if (text.size() >= kWriteBlock) written = sink.Write(text), text.clear();
        });
        if (!error.empty()) {
            if (out >= 0) ::close(out);
            return Fail(kProgram, kExitFailed, error, json);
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
            if (const int status = RenderPlot(chart, plotPath, error))
                return Fail(kProgram, status, error, json);
        }
    }
    Write(stdout, json ? engine::FitReportJson(result, fitOptions, skipped)
                       : engine::FitReportText(result, fitOptions, skipped, options.digits));
    return kExitSolved;
}

}  // namespace demarre::cli
