/*
 * Runs the range and zone commands, and the same two jobs for a study. CLI11 fills a GunOptions,
 * its Request() merges the general options into the engine's request, and RangeOutput or
 * ZoneOutput has the engine compute, formats the result into a string and draws the plot if one is
 * asked for. These two leave standard output alone: the commands write the string only after
 * everything has succeeded, and RangeFromStudy returns it instead. Failures travel as a Failure,
 * which the commands hand to Report for printing.
 */
#include "cli/range_command.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "chart/range_chart.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/general_options.h"
#include "cli/messages.h"
#include "cli/plot_loader.h"
#include "engine/ballistics/range_request.h"
#include "engine/io/json_line.h"
#include "engine/study/range_study.h"

namespace demarre::cli {
namespace {

namespace ballistics = engine::ballistics;

constexpr double kPi = 3.141592653589793238462643383279502884;

// A failure with its status, the message naming the quantity.
struct Failure {
    // Starts as a plain failure, so a path that sets just the message still gives a nonzero
    // status.
    int status = kExitFailed;
    std::string message;
    // Makes Report print the command's help after the message and end through UsageError, whose
    // status then replaces the one above.
    bool usage = false;
};

// The options range and zone share: the gun, its drag, the air, the plates,
// read straight into the engine's request.
struct GunOptions {
    GeneralOptions general;  // --units, --k-units, --exponents, --obliquity-exponent
    ballistics::RangeRequest r;
    std::string plot;
    bool json = false;

    // The request, with the settings of the general options.
    ballistics::RangeRequest Request() const {
        // Works on a copy, so `r` keeps what the parser wrote. The four fields set below overwrite
        // those in `r`, which means a value put into r.units directly has no effect unless
        // general.units holds it too.
        ballistics::RangeRequest request = r;
        request.units = general.units;
        request.kUnits = general.kUnits;
        request.exponents = general.exponents;
        request.obliquity = general.obliquity;
        return request;
    }
};

// Each option is bound to a field of `o` by reference, so `o` must outlive the parse. Nothing is
// checked here beyond what CLI11 does itself; the text goes to the engine as typed.
void AddGunOptions(CLI::App& app, GunOptions& o) {
    app.add_option("--diameter", o.r.diameter, "the shell's diameter, with an optional unit")
        ->type_name("LENGTH");
    app.add_option("--weight", o.r.weight, "the shell's weight, with an optional unit")
        ->type_name("WEIGHT");
    app.add_option("--muzzle", o.r.muzzle, "the muzzle velocity, with an optional unit")
        ->type_name("SPEED");
    app.add_option(
           "--drag", o.r.drag,
           "the drag table: G1 G2 G5 G6 G7 G8 GI GS, the naval 1938 1940 KD1 KD2 KD6 KD7 KD8, "
           "or a CSV file with columns mach,cd")
        ->type_name("TABLE|FILE.csv");
    app.add_option("--form-factor", o.r.formFactor, "the drag table's multiplier (default 1)")
        ->type_name("F");
    app.add_option("--bc", o.r.bc,
                   "a ballistic coefficient m/(i·d²) in lb/in², instead of a form factor")
        ->type_name("BC");
    app.add_option("--cd", o.r.cd, "a constant drag coefficient, instead of a drag table")
        ->type_name("C");
    app.add_option("--atmosphere", o.r.atmosphere, "isa (default), us1984 or uk1984")
        ->type_name("LAW");
    app.add_option("--sea-level-density", o.r.seaLevelDensity,
                   "the air's density at sea level, kg/m³")
        ->type_name("KG/M3");
    app.add_option("--sea-level-temperature", o.r.seaLevelTemperature,
                   "the air's temperature at sea level, K")
        ->type_name("K");
    app.add_option("--gravity", o.r.gravity,
                   "constant (9.80665 m/s², default) or height (falling with height)")
        ->type_name("LAW");
    app.add_option("--range-units", o.r.rangeUnits,
                   "m (default), km, yd or nmi: ranges written without a unit, "
                   "and the output's")
        ->type_name("UNIT");
    app.add_option(
           "--table", o.r.table,
           "a published range table (CSV: range_yd|range_m..., elevation_deg, fall_deg, time_s, "
           "strike_ft_s|strike_m_s) used instead of integrating")
        ->type_name("FILE");
    app.add_option(
           "--match", o.r.match,
           "fit the form factor first so that the gun reaches RANGE at ELEVATION degrees; given "
           "several times, a form factor varying with elevation")
        ->type_name("RANGE=ELEVATION");
    app.add_option("--match-file", o.r.matchFile,
                   "the same from a range table's range and elevation columns")
        ->type_name("FILE");
    app.add_flag("--high", o.r.high, "the high branch (above the elevation of maximum range)");
    app.add_option("--kfactor", o.r.kfactor,
                   "K of both plates: with it, the belt and deck perforated")
        ->type_name("K");
    app.add_option("--belt-kfactor", o.r.beltKfactor, "K of the belt, when it differs")
        ->type_name("K");
    app.add_option("--deck-kfactor", o.r.deckKfactor, "K of the deck, when it differs")
        ->type_name("K");
    app.add_option("--deck-exponents", o.r.deckExponents, "the deck's exponents, when they differ")
        ->type_name("D,B,M");
    app.add_option("--deck-obliquity-exponent", o.r.deckObliquity,
                   "the deck's obliquity exponent, when it differs")
        ->type_name("A");
    app.add_option(
           "--belt-inclination", o.r.beltInclination,
           "the belt's inclination, positive when its top leans away from the gun (default 0)")
        ->type_name("ANGLE");
    app.add_option(
           "--target-angle", o.r.targetAngle,
           "the angle between the line of fire and the belt's normal, seen from above (default 0)")
        ->type_name("ANGLE");
    app.add_option("--plot", o.plot,
                   "also draw belt and deck perforated against range into FILE.svg or FILE.png")
        ->type_name("FILE");
    app.add_flag("--json", o.json, "print one JSON object");
    // Without the quantity options: --diameter is already declared above, and CLI11 throws when a
    // name is added twice.
    AddGeneralOptions(app, o.general, false);
}

// A range that cannot be worked out is said on standard error even with
// --json, where the object says it too.
int Report(const Failure& failure, const CLI::App& app, bool json) {
    // Usage errors leave first, since UsageError writes both the JSON object and the text itself;
    // going on would print the message twice.
    if (failure.usage) return UsageError(app.get_name(), app.help(), failure.message, json);
    if (json) Write(stdout, JsonError(failure.message));
    // Fail is called without its json argument, so it writes to standard error and leaves the
    // object above as the one JSON text on standard output.
    return Fail(app.get_name(), failure.status, failure.message);
}

Failure FailureOf(const ballistics::RangeFault& fault) {
    // The flag is kept beside the status because Report chooses by the flag, while RangeFromStudy
    // passes on the status.
    return {fault.usage ? kExitUsage : kExitFailed, fault.message, fault.usage};
}

// A form factor fitted to published figures is said on standard error.
void SayFitted(const std::string& fitted) {
    if (!fitted.empty()) Write(stderr, "demarre-cli: " + fitted + "\n");
}

// `rest` as one line of JSON, after the request's inputs and form factor,
// which the engine gives as JSON text already (JsonLine, as `rest`): they go
// in as that text, as parsing them back would only link a JSON parser into
// the web page.
std::string JsonWithInputs(const std::string& inputs, const std::string& formFactor,
                           const nlohmann::ordered_json& rest) {
    // The first and last characters, the outer braces, are cut off so that the members can be
    // spliced in. A rest of {\"rows\":[]} gives the tail \"rows\":[] and the whole
    // {\"inputs\":...,\"form_factor\":...,\"rows\":[]}. An empty rest adds no comma, which would
    // make the object invalid.
    const std::string tail = engine::JsonLine(rest);
    return "{\"inputs\":" + inputs + ",\"form_factor\":" + formFactor +
           (rest.empty() ? "" : "," + tail.substr(1, tail.size() - 2)) + "}\n";
}

// What `range` writes (CSV, or JSON with --json), the plot drawn when asked
// for; false with `failure` set when it cannot be made.
bool RangeOutput(const GunOptions& o, std::string& out, Failure& failure) {
    // Checked before the engine runs, so a wrong file name is reported without waiting for an
    // integration.
    if (!o.plot.empty() && !IsPlotFileName(o.plot))
        return failure = {kExitUsage, "--plot takes a file name ending in .svg or .png", true},
               false;
    const ballistics::RangeTable table = ballistics::MakeRangeTable(o.Request(), !o.plot.empty());
    // Before the fault is looked at, so a fit that was made is reported even when the table then
    // fails.
    SayFitted(table.fitted);
    if (table.fault) return failure = FailureOf(*table.fault), false;
    if (o.json) {
        nlohmann::ordered_json json;
        // Set before the loop so that a table with no rows gives an empty array and not a missing
        // key.
        json["rows"] = nlohmann::ordered_json::array();
        for (const auto& row : table.rows) {
            nlohmann::ordered_json object;
            // Columns and cells are paired by position, so each row needs at least as many cells
            // as there are columns. JSON has no NaN: such a cell becomes null, and its key stays
            // so that the objects keep the same keys.
            for (std::size_t c = 0; c < table.columns.size(); ++c)
                object[table.columns[c]] =
                    std::isnan(row[c]) ? nlohmann::ordered_json() : nlohmann::ordered_json(row[c]);
            json["rows"].push_back(std::move(object));
        }
        out = JsonWithInputs(table.inputsJson, table.formFactorJson, json);
    } else {
        // The --digits choice reaches the CSV here; the JSON branch does not use it.
        out = ballistics::RangeCsv(table, o.general.digits);
    }
    std::string error;
    // Drawn last, once the text exists. A zero status means drawn, so a nonzero one ends here with
    // RenderPlot's own status, such as the one for a failed write. The caller then reports the
    // failure and does not print `out`, although it is already filled.
    if (!o.plot.empty())
        if (const int status = RenderPlot(plot::RangeTableChart(table), o.plot, error))
            return failure = {status, error}, false;
    return true;
}

// What `zone` writes (the sentence, or JSON with --json), the plot drawn
// when asked for; false with `failure` set when it cannot be made.
bool ZoneOutput(const GunOptions& o, std::string& out, Failure& failure) {
    if (!o.plot.empty() && !IsPlotFileName(o.plot))
        return failure = {kExitUsage, "--plot takes a file name ending in .svg or .png", true},
               false;
    // The second argument is 0 when no plot is asked for, as nothing else here needs what it
    // requests.
    const ballistics::Zone zone = ballistics::MakeZone(o.Request(), o.plot.empty() ? 0 : 200);
    SayFitted(zone.fitted);
    if (zone.fault) return failure = FailureOf(*zone.fault), false;
    // The sentence is the answer even when there is no immune zone, which is a result and not a
    // failure; with --json the object below replaces it.
    out = zone.verdict + "\n";
    if (o.json) {
        nlohmann::ordered_json json;
        json["immune"] = zone.zone.immune;
        // Adds the four members of one limit, their keys built from the zone's units: with a
        // rangeSymbol of yd, \"inner\" gives inner_limit_yd. The `holds` key is passed whole
        // because it names the plate, the belt at the inner limit and the deck at the outer one.
        const auto limit = [&](const char* name, double range, double strike,
                               const ballistics::ZoneLimit& l, const char* holds) {
            json[std::string(name) + "_limit_" + zone.rangeSymbol] = range;
            json[std::string(name) + "_" + zone.speedColumn] = strike;
            // The engine's angle is in radians: a fall of 0.5 is written as about 28.65.
            json[std::string(name) + "_fall_deg"] = l.impact.fall * 180 / kPi;
            json[holds] = l.plateHolds;
        };
        limit("inner", zone.inner, zone.innerStrike, zone.zone.inner, "belt_holds");
        limit("outer", zone.outer, zone.outerStrike, zone.zone.outer, "deck_holds");
        out = JsonWithInputs(zone.inputsJson, zone.formFactorJson, json);
    }
    std::string error;
    if (!o.plot.empty())
        if (const int status = RenderPlot(plot::ZoneChart(zone), o.plot, error))
            return failure = {status, error}, false;
    return true;
}

}  // namespace

// Declares the options, parses, computes and prints, in that order. The options --ranges,
// --elevations and --digits are declared here and not in AddGunOptions, so zone refuses them as
// unknown.
int RunRangeCommand(int argc, const char* const* argv) {
    CLI::App app(
        "Writes a range table for a gun: one row per range (or per elevation) with the\n"
        "elevation, time of flight, striking velocity and angle of fall, integrated over a\n"
        "flat earth in still air; with --kfactor also the belt and deck perforated through\n"
        "V = K·d^D·b^B/(m^M·cos^A θ) (belt: the fall, the belt's inclination and the target\n"
        "angle; deck: 90° less the fall). --table reads a published range table instead.\n\n"
        "Exit status: 0 written, 1 a value that cannot be used (named), 2 a usage error.",
        "demarre-cli range");
    GunOptions o;
    AddGunOptions(app, o);
    app.add_option("--ranges", o.r.ranges,
                   "START:STOP:STEP or a list, in --range-units unless a unit is written")
        ->type_name("RANGES");
    app.add_option("--elevations", o.r.elevations,
                   "a list of elevations in degrees, one row each, instead of --ranges")
        ->type_name("LIST");
    AddDigitsOption(app, o.general);
    // This tests whether a status is there, not its value: --help gives 0 and still has to end the
    // command here.
    if (const auto status = ParseOrExit(app, argc, argv)) return *status;

    Failure failure;
    std::string out;
    if (!RangeOutput(o, out, failure)) return Report(failure, app, o.json);
    // A short write is not reported here; it sets the error flag of stdout, which FinishOutput
    // tests.
    Write(stdout, out);
    return kExitSolved;
}

// Follows the same steps as RunRangeCommand, with the two plates' thicknesses as options of its
// own. Finding no immune zone still ends with kExitSolved, so a script must read the sentence or
// the \"immune\" member to tell the two answers apart.
int RunZoneCommand(int argc, const char* const* argv) {
    CLI::App app(
        "Finds the immune zone of a belt and a deck against a gun: beyond the inner limit\n"
        "the belt holds, short of the outer limit the deck holds. Prints 'immune from\n"
        "19,600 yd to 28,300 yd', or 'no immune zone: ...' when the limits cross. Striking\n"
        "velocity need not fall with range: a scan of 32 elevations finds each crossing.\n\n"
        "Exit status: 0 answered (immune or not), 1 a value that cannot be used (named),\n"
        "2 a usage error.",
        "demarre-cli zone");
    GunOptions o;
    AddGunOptions(app, o);
    // Required, as is the deck: leaving either out fails in the parser, so it is a usage error and
    // the engine is not called.
    app.add_option("--belt", o.r.belt, "the belt's thickness, with an optional unit")
        ->type_name("LENGTH")
        ->required();
    app.add_option("--deck", o.r.deck, "the deck's thickness, with an optional unit")
        ->type_name("LENGTH")
        ->required();
    if (const auto status = ParseOrExit(app, argc, argv)) return *status;

    Failure failure;
    std::string out;
    if (!ZoneOutput(o, out, failure)) return Report(failure, app, o.json);
    Write(stdout, out);
    return kExitSolved;
}

// Does a study's range or zone step without a command line. The plot name and the json flag keep
// their defaults, so the result is the CSV or the sentence and no plot is drawn. A note about a
// fitted form factor still goes to standard error.
RangeRun RangeFromStudy(const engine::RangeSection& r, const engine::SettingsSection& settings,
                        const std::string& folder, bool zone) {
    GunOptions o;
    o.r = engine::RangeRequestOf(r, settings, folder);
    // Request() takes these four from `general`, so they are copied back there. Without this, an
    // imperial study would be computed with the default \"metric\", and its exponents would be
    // lost.
    o.general.units = o.r.units;
    o.general.kUnits = o.r.kUnits;
    o.general.exponents = o.r.exponents;
    o.general.obliquity = o.r.obliquity;
    RangeRun run;
    Failure failure;
    // On failure the whole run is replaced, which drops any text already in run.out. The usage
    // flag is not carried over; the status alone tells a usage error from another failure.
    if (!(zone ? ZoneOutput(o, run.out, failure) : RangeOutput(o, run.out, failure)))
        run = {failure.status, "", failure.message};
    return run;
}

}  // namespace demarre::cli
