/*
 * Declares the options that the general commands share on a CLI11 app and turns what was typed
 * into engine types. CLI11 writes each option given into a GeneralOptions, so that struct must
 * stay alive until ParseOrExit has parsed into it. ReadSettings then builds the settings, and
 * ReadValue needs them to read a number written without a unit. Both report a fault through
 * `error` and an empty optional, while ParseOrExit prints its own messages and hands back the exit
 * status.
 */
#include "cli/general_options.h"

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/messages.h"
#include "engine/core/settings_text.h"

namespace demarre::cli {

using engine::Quantity;

void AddGeneralOptions(CLI::App& app, GeneralOptions& options, bool withValues) {
    if (withValues) {
        // In the order of engine::Index, which picks the hint below: a quantity added or moved in
        // the engine needs its hint moved too.
        const std::array<const char*, engine::kQuantityCount> hints = {"LENGTH", "WEIGHT", "ANGLE",
                                                                       "LENGTH", "K",      "SPEED"};
        for (const Quantity q : engine::kAllQuantities) {
            const engine::QuantityInfo& info = engine::Info(q);
            const std::string help = info.kind == engine::Kind::factor
                                         ? "K factor, a plain number in the K convention"
                                         : std::string(info.label) + ", with an optional unit";
            // The optional stays empty when the option is absent, so a command can tell which
            // quantities it was given.
            app.add_option("--" + std::string(info.name), options.values[engine::Index(q)], help)
                ->type_name(hints[engine::Index(q)]);
        }
    }
    app.add_option("--units", options.units,
                   "metric (mm, kg, deg, m/s) or imperial (in, lb, deg, ft/s): the unit of values "
                   "written without one, and of answers (default metric)")
        ->type_name("SYSTEM");
    app.add_option("--k-units", options.kUnits,
                   "the K convention, metric (dm, kg, m/s) or imperial (in, lb, ft/s); "
                   "default: as --units")
        ->type_name("SYSTEM");
    app.add_option("--exponents", options.exponents,
                   "exponents of diameter, thickness and weight (default 0.75,0.7,0.5)")
        ->type_name("D,B,M");
    app.add_option("--obliquity-exponent", options.obliquity, "the power of cos(angle) (default 1)")
        ->type_name("A");
}

void AddDigitsOption(CLI::App& app, GeneralOptions& options) {
    app.add_option("--digits", options.digits,
                   "significant digits of the numbers printed (1 to 17; default: the shortest text "
                   "that reads back as the same number, six in text reports)")
        ->type_name("N")
        ->check(CLI::Range(1, engine::kMaxDigits));
}

std::optional<engine::Settings> ReadSettings(const GeneralOptions& options, std::string& error) {
    engine::SettingsText text;
    text.units = options.units;
    text.kUnits = options.kUnits;
    text.unitsName = "--units";
    text.kUnitsName = "--k-units";
    if (options.exponents &&
        !engine::SplitExponents("--exponents", *options.exponents, text.exponents, error))
        return std::nullopt;
    // After the split, so that the exponent given by its own option stands whatever SplitExponents
    // wrote.
    if (options.obliquity) text.exponents.obliquity = *options.obliquity;
    return engine::ReadSettings(text, error);
}

std::optional<engine::Measure> ReadValue(Quantity quantity, const std::string& text,
                                         const engine::Settings& settings, std::string& error) {
    const engine::QuantityInfo& info = engine::Info(quantity);
    std::string fault;
    // The quantity's answer unit goes in as the unit of a bare number: a thickness of 12 is 12 mm
    // under metric settings and 12 in under imperial ones.
    const auto measure =
        engine::ParseMeasure(text, info.kind, engine::AnswerUnit(quantity, settings), fault);
    if (!measure) {
        error = std::string(info.name) + ": " + fault;
        return std::nullopt;
    }
    // Text can parse and still be impossible for its quantity, so this check needs the measure
    // already read.
    if (!engine::PhysicalFault(quantity, *measure).empty()) {
        error = engine::InvalidMessage(quantity, *measure);
        return std::nullopt;
    }
    return measure;
}

std::optional<int> ParseOrExit(CLI::App& app, int argc, const char* const* argv) {
    bool json = false;
    // Looked for by hand before parsing, because a parse that fails may leave the command's own
    // json flag unset, and the error must still come as JSON.
    for (int i = 1; i < argc; ++i) json = json || std::string_view(argv[i]) == "--json";
    // CLI11 would take the option that follows as the value ("--angle
    // --json"): an option left without its value is a usage error.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view arg = argv[i];
        // After a bare -- the arguments are positional, and leading dashes no longer mark an
        // option.
        if (arg == "--") break;
        // In --name=value the value is already attached, so the next argument may well be an
        // option.
        if (!arg.starts_with("--") || arg.find('=') != std::string_view::npos) continue;
        const CLI::Option* option = app.get_option_no_throw(std::string(arg));
        // A flag expects no value and may be followed by an option. A negative value such as -5
        // has a single dash and passes.
        if (option && option->get_expected_min() > 0 &&
            std::string_view(argv[i + 1]).starts_with("--"))
            return UsageError(app.get_name(), app.help(), std::string(arg) + " needs a value",
                              json);
    }
    try {
        // CLI11 throws for --help too, and CallForHelp is itself a ParseError, so its catch must
        // stay ahead of the general one.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        Write(stdout, app.help());
        return kExitSolved;
    } catch (const CLI::ParseError& e) {
        return UsageError(app.get_name(), app.help(), e.what(), json);
    }
    return std::nullopt;
}

}  // namespace demarre::cli
