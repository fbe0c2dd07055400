#include "cli/compare_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/general_options.h"
#include "cli/messages.h"
#include "cli/plot_loader.h"
#include "cli/streams.h"
#include "engine/core/columns.h"
#include "engine/core/sweep.h"
#include "engine/study/shell_catalogue.h"
#include "engine/study/study.h"
// After engine/core/columns.h: its ColumnName type and sweep.h's ColumnName
// function cannot be declared in the other order.
#include "chart/compare_chart.h"

namespace demarre::cli {
namespace {

using engine::Quantity;

constexpr std::string_view kProgram = "demarre-cli compare";

bool Given(const std::optional<std::string>& text) {
    return text && !engine::TrimBlanks(*text).empty();
}

}  // namespace

int RunCompareCommand(int argc, const char* const* argv) {
    CLI::App app(
        "Compares the shells of a catalogue: the thickness each perforates as the strike\n"
        "varies at a fixed angle (--vary strike=... --angle A, 0° without it), or as the\n"
        "angle varies at a fixed strike (--vary angle=... --strike V). The catalogue is a\n"
        "CSV file (- for standard input) with the columns name, diameter, weight and\n"
        "kfactor, found by name in any case, each bare (in the unit of --units) or with a\n"
        "unit suffix as solve --csv and fit read them (diameter_in, weight_lb); a cell may\n"
        "carry its own unit. An empty cell or a missing column takes --diameter, --weight\n"
        "or --kfactor. Optional columns diameter_exponent, thickness_exponent,\n"
        "weight_exponent and obliquity_exponent set the exponents (one set for every\n"
        "shell), and a k_convention column must name the K convention in force. Other\n"
        "columns are ignored. Writes the table `run --table compare` writes for a study\n"
        "of the same shells: the varied quantity, then one column per shell. At most\n"
        "2000000 cells (shells × values).\n\n"
        "Exit status: 0 written, 1 a catalogue or value that cannot be used (the message\n"
        "names the line and column), or an unwritable file, 2 a usage error, 3 not the\n"
        "thickness alone left to solve (--thickness given, or --vary angle without\n"
        "--strike), 5 the output or the plot could not be written.",
        std::string(kProgram));
    GeneralOptions options;
    AddGeneralOptions(app, options);
    AddDigitsOption(app, options);
    std::string shellsPath, output, plotPath;
    std::vector<std::string> vary;
    app.add_option("--shells", shellsPath,
                   "the catalogue of shells, a CSV file, or - for standard input")
        ->type_name("FILE")
        ->required();
    app.add_option("--vary", vary,
                   "the quantity to vary: strike or angle, a range or a list as in sweep")
        ->type_name("NAME=START:STOP:STEP|NAME=V1,V2,...")
        ->required()
        ->allow_extra_args(false);
    app.add_option("-o,--output", output,
                   "write the CSV to FILE instead of standard output, replacing it "
                   "only once written whole")
        ->type_name("FILE");
    app.add_option("--plot", plotPath,
                   "also draw the thickness against the varied quantity, a line per shell, into "
                   "FILE.svg or "
                   "FILE.png")
        ->type_name("FILE");
    if (const auto status = ParseOrExit(app, argc, argv)) return *status;

    std::string error;
    const auto settings = ReadSettings(options, error);
    if (!settings) return UsageError(app.get_name(), app.help(), error, false);
    if (vary.size() != 1)
        return UsageError(app.get_name(), app.help(), "--vary is given once: strike or angle",
                          false);
    const engine::AxisReading parse = engine::ParseAxis(vary[0], settings->units);
    if (!parse.axis) {
        if (parse.fault.kind == engine::SweepFault::Kind::usage)
            return UsageError(app.get_name(), app.help(), "--vary " + parse.fault.message, false);
        return Fail(kProgram, ExitStatus(parse.fault), parse.fault.message);
    }
    const Quantity varied = parse.axis->quantity;
    const auto& value = [&](Quantity q) -> const std::optional<std::string>& {
        return options.values[engine::Index(q)];
    };
    if (varied == Quantity::thickness || options.values[engine::Index(Quantity::thickness)])
        return Fail(
            kProgram, kExitGate,
            "a comparison solves the thickness each shell perforates: leave --thickness out "
            "and vary strike or angle");
    if (varied != Quantity::strike && varied != Quantity::angle)
        return UsageError(
            app.get_name(), app.help(),
            "--vary strike or angle: the diameter, weight and kfactor are the shells' own", false);
    const Quantity fixed = varied == Quantity::strike ? Quantity::angle : Quantity::strike;
    if (value(varied))
        return UsageError(
            app.get_name(), app.help(),
            "--" + std::string(engine::Info(varied).name) + " is varied: give it once", false);
    if (varied == Quantity::angle && !Given(value(Quantity::strike)))
        return Fail(kProgram, kExitGate,
                    "--vary angle needs --strike, the strike every shell is compared at");
    if (!plotPath.empty() && !IsPlotFileName(plotPath))
        return UsageError(app.get_name(), app.help(),
                          "--plot takes a file name ending in .svg or .png", false);

    engine::CompareSection section;
    section.diameter = value(Quantity::diameter).value_or("");
    section.weight = value(Quantity::weight).value_or("");
    section.kfactor = value(Quantity::kfactor).value_or("");
    section.varied = varied;
    // Square to the plate unless told otherwise, as solve --csv and fit take a missing angle.
    section.fixed = value(fixed).value_or("0");
    section.values = vary[0].substr(vary[0].find('=') + 1);

    engine::CatalogueOptions read;
    read.units = settings->units;
    read.kConvention = settings->kConvention;
    read.commonDiameter = Given(value(Quantity::diameter));
    read.commonWeight = Given(value(Quantity::weight));
    read.commonKfactor = Given(value(Quantity::kfactor));
    const auto values = static_cast<std::size_t>(std::max<std::int64_t>(1, parse.axis->Size()));
    read.maxShells = std::max<std::size_t>(1, engine::kMaxCompareCells / values);
    engine::ShellCatalogue catalogue;
    if (shellsPath == "-") {
        engine::FdSource source(STDIN_FILENO);
        error = engine::ReadShellCatalogue(source, "standard input", read, catalogue);
    } else {
        const int fd = ::open(shellsPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Fail(kProgram, kExitFailed,
                        "cannot open " + shellsPath + ": " + std::strerror(errno));
        engine::FdSource source(fd);
        error = engine::ReadShellCatalogue(source, shellsPath, read, catalogue);
        ::close(fd);
    }
    if (!error.empty()) return Fail(kProgram, kExitFailed, error);
    section.shells = std::move(catalogue.shells);

    // The file's exponents join the options'; one an option sets must agree.
    engine::Exponents exponents = settings->exponents;
    error = engine::MergeCatalogueExponents(
        catalogue,
        {options.exponents.has_value(), options.exponents.has_value(),
         options.exponents.has_value(), options.obliquity.has_value()},
        exponents);
    if (!error.empty())
        return Fail(kProgram, kExitFailed,
                    (shellsPath == "-" ? "standard input" : shellsPath) + ": " + error);
    engine::SettingsSection study;
    study.units = settings->units;
    study.kConvention = settings->kConvention;
    study.exponents = {
        engine::ShortestDecimal(exponents.diameter), engine::ShortestDecimal(exponents.thickness),
        engine::ShortestDecimal(exponents.weight), engine::ShortestDecimal(exponents.obliquity)};

    const engine::CompareTable table = engine::EvaluateCompare(section, study);
    if (!table.error.empty()) return Fail(kProgram, kExitFailed, table.error);

    OutputFile file;
    if (!output.empty() && !file.Open(output))
        return Fail(kProgram, kExitFailed, output + ": " + std::strerror(errno));
    FdSink sink(output.empty() ? STDOUT_FILENO : file.Fd());
    if (!sink.Write(engine::CompareCsv(table, options.digits)) ||
        (!output.empty() && !file.Commit())) {
        Write(stderr, WriteFailureMessage(errno));
        return kExitWriteFailed;
    }
    if (const int status =
            plotPath.empty()
                ? 0
                : RenderPlot(plot::CompareChart(table, settings->kConvention), plotPath, error))
        return Fail(kProgram, status, error);
    return kExitSolved;
}

}  // namespace demarre::cli
