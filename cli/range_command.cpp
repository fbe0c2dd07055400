#include "cli/range_command.h"

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "chart/range_chart.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/general_options.h"
#include "cli/messages.h"
#include "cli/plot_loader.h"
#include "engine/ballistics/range_table.h"

namespace demarre::cli {
namespace {

namespace ballistics = engine::ballistics;
using engine::Kind;
using engine::Quantity;
using engine::Unit;

constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr long kMaxRows = 100000;

// A failure with its status, the message naming the quantity.
struct Failure {
    int status = kExitFailed;
    std::string message;
    bool usage = false;
};

// The options range and zone share: the gun, its drag, the air, the plates.
struct GunOptions {
    GeneralOptions general;  // --units, --k-units, --exponents, --obliquity-exponent
    std::optional<std::string> diameter, weight, muzzle, drag, formFactor, bc, cd;
    std::string atmosphere = "isa", gravity = "constant", rangeUnits = "m";
    std::optional<double> seaLevelDensity, seaLevelTemperature;
    std::optional<std::string> table, matchFile;
    std::vector<std::string> match;
    bool high = false;
    std::optional<std::string> kfactor, beltKfactor, deckKfactor, deckExponents, deckObliquity;
    std::string beltInclination = "0", targetAngle = "0";
    std::string plot;
    bool json = false;
};

void AddGunOptions(CLI::App& app, GunOptions& o) {
    app.add_option("--diameter", o.diameter, "the shell's diameter, with an optional unit")
        ->type_name("LENGTH");
    app.add_option("--weight", o.weight, "the shell's weight, with an optional unit")
        ->type_name("WEIGHT");
    app.add_option("--muzzle", o.muzzle, "the muzzle velocity, with an optional unit")
        ->type_name("SPEED");
    app.add_option(
           "--drag", o.drag,
           "the drag table: G1 G2 G5 G6 G7 G8 GI GS, the naval 1938 1940 KD1 KD2 KD6 KD7 KD8, "
           "or a CSV file with columns mach,cd")
        ->type_name("TABLE|FILE.csv");
    app.add_option("--form-factor", o.formFactor, "the drag table's multiplier (default 1)")
        ->type_name("F");
    app.add_option("--bc", o.bc,
                   "a ballistic coefficient m/(i·d²) in lb/in², instead of a form factor")
        ->type_name("BC");
    app.add_option("--cd", o.cd, "a constant drag coefficient, instead of a drag table")
        ->type_name("C");
    app.add_option("--atmosphere", o.atmosphere, "isa (default), us1984 or uk1984")
        ->type_name("LAW");
    app.add_option("--sea-level-density", o.seaLevelDensity,
                   "the air's density at sea level, kg/m³")
        ->type_name("KG/M3");
    app.add_option("--sea-level-temperature", o.seaLevelTemperature,
                   "the air's temperature at sea level, K")
        ->type_name("K");
    app.add_option("--gravity", o.gravity,
                   "constant (9.80665 m/s², default) or height (falling with height)")
        ->type_name("LAW");
    app.add_option("--range-units", o.rangeUnits,
                   "m (default), km, yd or nmi: ranges written without a unit, "
                   "and the output's")
        ->type_name("UNIT");
    app.add_option(
           "--table", o.table,
           "a published range table (CSV: range_yd|range_m..., elevation_deg, fall_deg, time_s, "
           "strike_ft_s|strike_m_s) used instead of integrating")
        ->type_name("FILE");
    app.add_option(
           "--match", o.match,
           "fit the form factor first so that the gun reaches RANGE at ELEVATION degrees; given "
           "several times, a form factor varying with elevation")
        ->type_name("RANGE=ELEVATION");
    app.add_option("--match-file", o.matchFile,
                   "the same from a range table's range and elevation columns")
        ->type_name("FILE");
    app.add_flag("--high", o.high, "the high branch (above the elevation of maximum range)");
    app.add_option("--kfactor", o.kfactor,
                   "K of both plates: with it, the belt and deck perforated")
        ->type_name("K");
    app.add_option("--belt-kfactor", o.beltKfactor, "K of the belt, when it differs")
        ->type_name("K");
    app.add_option("--deck-kfactor", o.deckKfactor, "K of the deck, when it differs")
        ->type_name("K");
    app.add_option("--deck-exponents", o.deckExponents, "the deck's exponents, when they differ")
        ->type_name("D,B,M");
    app.add_option("--deck-obliquity-exponent", o.deckObliquity,
                   "the deck's obliquity exponent, when it differs")
        ->type_name("A");
    app.add_option(
           "--belt-inclination", o.beltInclination,
           "the belt's inclination, positive when its top leans away from the gun (default 0)")
        ->type_name("ANGLE");
    app.add_option(
           "--target-angle", o.targetAngle,
           "the angle between the line of fire and the belt's normal, seen from above (default 0)")
        ->type_name("ANGLE");
    app.add_option("--plot", o.plot,
                   "also draw belt and deck perforated against range into FILE.svg or FILE.png")
        ->type_name("FILE");
    app.add_flag("--json", o.json, "print one JSON object");
    AddGeneralOptions(app, o.general, false);
}

// Everything read from the options, in SI units.
struct Setup {
    engine::Settings settings;
    ballistics::RangeUnit rangeUnit = ballistics::RangeUnit::metre;
    Unit lengthUnit = Unit::millimetre, speedUnit = Unit::metre_per_second;
    double diameter = 0, mass = 0;
    bool haveShell = false;
    std::unique_ptr<ballistics::ImpactSource> source;
    ballistics::Gun gun;
    std::optional<ballistics::PlateSetup> plates;
    nlohmann::ordered_json inputs;
    nlohmann::json formFactor;  // null in table mode
};

std::optional<double> Measured(const std::string& text, Kind kind, Unit defaultUnit, Unit to,
                               const char* name, bool positive, Failure& failure) {
    std::string fault;
    const auto measure = engine::ParseMeasure(text, kind, defaultUnit, fault);
    if (!measure) {
        failure.message = std::string(name) + ": " + fault;
        return std::nullopt;
    }
    const double value =
        static_cast<double>(measure->number * engine::ConversionFactor(measure->unit, to));
    if (!std::isfinite(value) || (positive && !(value > 0))) {
        failure.message = std::string(name) + " must be positive and finite (got " +
                          engine::ShortestDecimal(measure->number) + " " +
                          std::string(engine::Info(measure->unit).symbol) + ")";
        return std::nullopt;
    }
    return value;
}

std::optional<double> Number(const std::string& text, const char* name, Failure& failure) {
    const auto number = engine::ParseNumber(text);
    if (!number) failure.message = std::string(name) + ": '" + text + "' is not a number";
    return number;
}

std::optional<double> Range(std::string_view text, ballistics::RangeUnit unit, Failure& failure) {
    std::string fault;
    const auto range = ballistics::ParseRange(text, unit, fault);
    if (!range) failure.message = "range: " + fault;
    return range;
}

// Reads the options into `setup`; false with `failure` set when they cannot be used.
bool ReadSetup(const GunOptions& o, bool wantPlates, Setup& setup, Failure& failure) {
    std::string error;
    const auto settings = ReadSettings(o.general, error);
    if (!settings) return failure = {kExitUsage, error, true}, false;
    setup.settings = *settings;
    const auto rangeUnit = ballistics::RangeUnitBySymbol(o.rangeUnits);
    if (!rangeUnit)
        return failure = {kExitUsage,
                          "--range-units must be m, km, yd or nmi, not '" + o.rangeUnits + "'",
                          true},
               false;
    setup.rangeUnit = *rangeUnit;
    setup.lengthUnit = engine::DefaultUnit(Kind::length, settings->units);
    setup.speedUnit = engine::DefaultUnit(Kind::speed, settings->units);
    const auto atmosphere = ballistics::AtmosphereLawByName(o.atmosphere);
    if (!atmosphere)
        return failure = {kExitUsage,
                          "--atmosphere must be isa, us1984 or uk1984, not '" + o.atmosphere + "'",
                          true},
               false;
    const auto gravity = ballistics::GravityLawByName(o.gravity);
    if (!gravity)
        return failure = {kExitUsage,
                          "--gravity must be constant or height, not '" + o.gravity + "'", true},
               false;
    if (o.table && (o.muzzle || o.drag || o.formFactor || o.bc || o.cd || !o.match.empty() ||
                    o.matchFile || o.high))
        return failure =
                   {kExitUsage,
                    "--table replaces the gun: no --muzzle, --drag, --form-factor, --bc, --cd, "
                    "--match, --match-file or --high with it",
                    true},
               false;
    if (!o.match.empty() && o.matchFile)
        return failure = {kExitUsage, "give --match or --match-file, not both", true}, false;

    if (o.diameter) {
        const auto d = Measured(*o.diameter, Kind::length, setup.lengthUnit, Unit::metre,
                                "diameter", true, failure);
        if (!d) return false;
        setup.diameter = *d;
    }
    if (o.weight) {
        const auto m =
            Measured(*o.weight, Kind::mass, engine::DefaultUnit(Kind::mass, settings->units),
                     Unit::kilogram, "weight", true, failure);
        if (!m) return false;
        setup.mass = *m;
    }
    setup.haveShell = o.diameter && o.weight;
    setup.inputs["units"] = engine::Name(settings->units);
    setup.inputs["range_units"] = o.rangeUnits;
    if (o.diameter) setup.inputs["diameter"] = *o.diameter;
    if (o.weight) setup.inputs["weight"] = *o.weight;

    if (o.table) {
        auto table = std::make_shared<ballistics::PublishedTable>();
        if (std::string fault = table->ReadFile(*o.table, setup.rangeUnit, settings->units);
            !fault.empty())
            return failure.message = "table: " + fault, false;
        setup.inputs["table"] = *o.table;
        setup.source = std::make_unique<ballistics::ImpactSource>(std::move(table));
    } else {
        if (!o.diameter || !o.weight || !o.muzzle)
            return failure = {kExitUsage, "give --diameter, --weight and --muzzle (or --table)",
                              true},
                   false;
        ballistics::Gun& gun = setup.gun;
        gun.diameter = setup.diameter;
        gun.mass = setup.mass;
        const auto v = Measured(*o.muzzle, Kind::speed, setup.speedUnit, Unit::metre_per_second,
                                "muzzle velocity", true, failure);
        if (!v) return false;
        gun.muzzleVelocity = *v;
        ballistics::DragSpec drag;
        drag.table = o.drag.value_or("");
        if (o.formFactor && !(drag.formFactor = Number(*o.formFactor, "form factor", failure)))
            return false;
        if (o.bc && !(drag.ballisticCoefficient = Number(*o.bc, "ballistic coefficient", failure)))
            return false;
        if (o.cd && !(drag.constantCd = Number(*o.cd, "drag coefficient", failure))) return false;
        if (std::string fault = ballistics::ApplyDrag(drag, gun); !fault.empty())
            return failure.message = fault, false;
        gun.atmosphere.law = *atmosphere;
        gun.atmosphere.seaLevelDensity = o.seaLevelDensity;
        gun.atmosphere.seaLevelTemperature = o.seaLevelTemperature;
        gun.gravity = *gravity;
        if (std::string fault = ballistics::CheckGun(gun); !fault.empty())
            return failure.message = fault, false;
        setup.inputs["muzzle"] = *o.muzzle;
        setup.inputs["drag"] = o.cd ? "constant" : drag.table;
        setup.inputs["atmosphere"] = o.atmosphere;
        setup.inputs["gravity"] = o.gravity;
        setup.inputs["branch"] = o.high ? "high" : "low";

        // Published (range, elevation) points to fit the form factor to.
        std::vector<ballistics::MatchPoint> points;
        for (const std::string& text : o.match) {
            const std::size_t equals = text.find('=');
            if (equals == std::string::npos)
                return failure = {kExitUsage, "--match takes RANGE=ELEVATION, not '" + text + "'",
                                  true},
                       false;
            const auto range =
                Range(std::string_view(text).substr(0, equals), setup.rangeUnit, failure);
            if (!range) return false;
            const auto elevation = Measured(text.substr(equals + 1), Kind::angle, Unit::degree,
                                            Unit::radian, "match elevation", true, failure);
            if (!elevation) return false;
            points.push_back({ballistics::MatchPoint::Kind::rangeAtElevation, *elevation, *range});
        }
        if (o.matchFile) {
            ballistics::PublishedTable rows;
            if (std::string fault = rows.ReadFile(*o.matchFile, setup.rangeUnit, settings->units);
                !fault.empty())
                return failure.message = "match file: " + fault, false;
            if (!rows.Columns().elevation)
                return failure.message = "match file: " + *o.matchFile + ": no elevation column",
                       false;
            for (std::size_t i = 0; i < rows.Rows(); ++i)
                points.push_back({ballistics::MatchPoint::Kind::rangeAtElevation,
                                  rows.Row(i).elevation, rows.Row(i).range});
        }
        if (!points.empty()) {
            const ballistics::FormFactorFit fit = ballistics::FitFormFactorCurve(gun, points);
            if (!fit.error.empty()) return failure.message = fit.error, false;
            gun.formFactor = fit.formFactor;
        }
        if (gun.formFactor.Constant()) {
            setup.formFactor = gun.formFactor.factors.front();
        } else {
            for (std::size_t i = 0; i < gun.formFactor.factors.size(); ++i)
                setup.formFactor.push_back(
                    {{"elevation_deg", gun.formFactor.elevations[i] * 180 / kPi},
                     {"form_factor", gun.formFactor.factors[i]}});
        }
        if (!points.empty()) {
            std::string text = "demarre-cli: form factor";
            for (std::size_t i = 0; i < gun.formFactor.factors.size(); ++i)
                text +=
                    (i ? ", " : " ") + engine::SixDigits(gun.formFactor.factors[i]) +
                    (gun.formFactor.Constant()
                         ? ""
                         : " at " + engine::SixDigits(gun.formFactor.elevations[i] * 180 / kPi) +
                               " deg");
            Write(stderr, text + " (fitted)\n");
        }
        setup.source = std::make_unique<ballistics::ImpactSource>(
            gun, o.high ? ballistics::Branch::high : ballistics::Branch::low);
    }

    const bool plates = o.kfactor || o.beltKfactor || o.deckKfactor;
    if (!plates && !wantPlates) return true;
    if (!setup.haveShell)
        return failure = {kExitUsage, "the plates need --diameter and --weight", true}, false;
    if (!(o.kfactor || (o.beltKfactor && o.deckKfactor)))
        return failure = {kExitUsage, "give --kfactor (or both --belt-kfactor and --deck-kfactor)",
                          true},
               false;
    ballistics::PlateSetup p;
    p.belt.settings = p.deck.settings = *settings;
    const auto k = [&](const std::optional<std::string>& own,
                       const char* name) -> std::optional<double> {
        const std::string& text = own ? *own : *o.kfactor;
        const auto value = engine::ParseNumber(text);
        if (!value || !(*value > 0) || !std::isfinite(*value)) {
            failure.message = std::string(name) + " must be a positive number (got '" + text + "')";
            return std::nullopt;
        }
        return value;
    };
    const auto beltK = k(o.beltKfactor, "belt kfactor");
    if (!beltK) return false;
    const auto deckK = k(o.deckKfactor, "deck kfactor");
    if (!deckK) return false;
    p.belt.kfactor = *beltK;
    p.deck.kfactor = *deckK;
    if (o.deckExponents || o.deckObliquity) {
        GeneralOptions deck = o.general;
        if (o.deckExponents) deck.exponents = o.deckExponents;
        if (o.deckObliquity) deck.obliquity = o.deckObliquity;
        const auto deckSettings = ReadSettings(deck, error);
        if (!deckSettings) return failure = {kExitUsage, "deck: " + error, true}, false;
        p.deck.settings = *deckSettings;
    }
    const auto inclination = Measured(o.beltInclination, Kind::angle, Unit::degree, Unit::radian,
                                      "belt inclination", false, failure);
    if (!inclination) return false;
    const auto target = Measured(o.targetAngle, Kind::angle, Unit::degree, Unit::radian,
                                 "target angle", false, failure);
    if (!target) return false;
    if (!(std::abs(*inclination) < kPi / 2))
        return failure.message = "belt inclination must lie between -90 and 90 deg", false;
    if (!(std::abs(*target) < kPi / 2))
        return failure.message = "target angle must lie between -90 and 90 deg", false;
    p.beltInclination = *inclination;
    p.targetAngle = *target;
    if (setup.source->IsTable() && !setup.source->Curve().At(setup.source->Curve().First())->fall)
        return failure.message = "table: no fall column, which belt and deck need", false;
    setup.plates = p;
    setup.inputs["kfactor_belt"] = p.belt.kfactor;
    setup.inputs["kfactor_deck"] = p.deck.kfactor;
    setup.inputs["belt_inclination_deg"] = p.beltInclination * 180 / kPi;
    setup.inputs["target_angle_deg"] = p.targetAngle * 180 / kPi;
    return true;
}

// A range that cannot be worked out is said on standard error even with
// --json, where the object says it too.
int Report(const Failure& failure, const CLI::App& app, bool json) {
    if (failure.usage) return UsageError(app.get_name(), app.help(), failure.message, json);
    if (json) Write(stdout, JsonError(failure.message));
    return Fail(app.get_name(), failure.status, failure.message);
}

// "strike_ft_s", "belt_in"
std::string Column(const char* name, Unit unit) {
    return std::string(name) + "_" + std::string(engine::Info(unit).columnSuffix);
}

// The ranges of --ranges: START:STOP:STEP (STOP included when a step lands
// on it) or a list.
bool ReadRanges(const std::string& text, ballistics::RangeUnit unit, std::vector<double>& out,
                Failure& failure) {
    const auto fail = [&](std::string message) {
        return failure = {kExitUsage, std::move(message), true}, false;
    };
    if (text.find(':') != std::string::npos) {
        const std::size_t a = text.find(':'), b = text.find(':', a + 1);
        if (b == std::string::npos || text.find(':', b + 1) != std::string::npos)
            return fail("--ranges takes START:STOP:STEP or a list, not '" + text + "'");
        const auto start = Range(text.substr(0, a), unit, failure);
        const auto stop =
            start ? Range(text.substr(a + 1, b - a - 1), unit, failure) : std::nullopt;
        const auto step = stop ? Range(text.substr(b + 1), unit, failure) : std::nullopt;
        if (!step) return false;
        if (!(*step > 0) || !(*stop >= *start))
            return fail("--ranges: STEP must be positive and STOP at least START");
        const double count = std::floor((*stop - *start) / *step + 1e-9);
        if (count >= kMaxRows) return fail("--ranges makes more than 100000 rows");
        for (long i = 0; i <= static_cast<long>(count); ++i)
            out.push_back(*start + *step * static_cast<double>(i));
        return true;
    }
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        const auto range =
            Range(std::string_view(text).substr(begin, comma - begin), unit, failure);
        if (!range) return false;
        out.push_back(*range);
        begin = comma + 1;
    }
    return true;
}

bool ReadElevations(const std::string& text, std::vector<double>& out, Failure& failure) {
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        const auto e = Measured(text.substr(begin, comma - begin), Kind::angle, Unit::degree,
                                Unit::radian, "elevation", true, failure);
        if (!e) return false;
        out.push_back(*e);
        begin = comma + 1;
    }
    return true;
}

std::string Cell(double value, std::optional<int> digits) {
    return std::isnan(value) ? "" : engine::FormatNumber(value, digits);
}

// What `range` writes (CSV, or JSON with --json), the plot drawn when asked
// for; false with `failure` set when it cannot be made.
bool RangeOutput(const GunOptions& o, const std::optional<std::string>& ranges,
                 const std::optional<std::string>& elevations, std::string& out, Failure& failure) {
    const auto usage = [&](std::string message) {
        return failure = {kExitUsage, std::move(message), true}, false;
    };
    Setup setup;
    if (ranges && elevations) return usage("give --ranges or --elevations, not both");
    if (!o.plot.empty() && !IsPlotFileName(o.plot))
        return usage("--plot takes a file name ending in .svg or .png");
    if (!ReadSetup(o, !o.plot.empty(), setup, failure)) return false;
    std::vector<double> at;
    if (ranges && !ReadRanges(*ranges, setup.rangeUnit, at, failure)) return false;
    if (elevations && !ReadElevations(*elevations, at, failure)) return false;
    if (!ranges && !elevations && !setup.source->IsTable())
        return usage("give --ranges or --elevations");

    // Every row worked out before anything is written: nothing half.
    std::vector<ballistics::Impact> impacts;
    std::string error;
    if (!ranges && !elevations) {
        const auto& curve = setup.source->Curve();
        const auto* table = dynamic_cast<const ballistics::PublishedTable*>(&curve);
        for (std::size_t i = 0; table && i < table->Rows(); ++i) impacts.push_back(table->Row(i));
    }
    for (const double value : at) {
        const auto impact = elevations ? setup.source->AtElevation(value, error)
                                       : setup.source->AtRange(value, setup.rangeUnit, error);
        if (!impact) return failure = {kExitFailed, error}, false;
        impacts.push_back(*impact);
    }
    std::optional<ballistics::Penetrator> penetrator;
    if (setup.plates) penetrator.emplace(*setup.plates, setup.diameter, setup.mass);

    const double rangeScale = 1 / ballistics::Metres(setup.rangeUnit);
    const double speedScale =
        static_cast<double>(engine::ConversionFactor(Unit::metre_per_second, setup.speedUnit));
    const double lengthScale =
        static_cast<double>(engine::ConversionFactor(Unit::metre, setup.lengthUnit));
    std::vector<std::string> columns = {"range_" + std::string(ballistics::Symbol(setup.rangeUnit)),
                                        "elevation_deg", "time_s",
                                        Column("strike", setup.speedUnit), "fall_deg"};
    if (penetrator) {
        columns.push_back(Column("belt", setup.lengthUnit));
        columns.push_back(Column("deck", setup.lengthUnit));
    }
    std::vector<std::vector<double>> rows;
    for (const ballistics::Impact& impact : impacts) {
        std::vector<double> row = {impact.range * rangeScale, impact.elevation * 180 / kPi,
                                   impact.time, impact.strike * speedScale,
                                   impact.fall * 180 / kPi};
        if (penetrator) {
            row.push_back(penetrator->Belt(impact) * lengthScale);
            row.push_back(penetrator->Deck(impact) * lengthScale);
        }
        rows.push_back(std::move(row));
    }

    out.clear();
    if (o.json) {
        nlohmann::ordered_json json;
        json["inputs"] = setup.inputs;
        json["form_factor"] = setup.formFactor;
        json["rows"] = nlohmann::json::array();
        for (const auto& row : rows) {
            nlohmann::ordered_json object;
            for (std::size_t c = 0; c < columns.size(); ++c)
                object[columns[c]] =
                    std::isnan(row[c]) ? nlohmann::ordered_json() : nlohmann::ordered_json(row[c]);
            json["rows"].push_back(std::move(object));
        }
        out = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    } else {
        for (std::size_t c = 0; c < columns.size(); ++c) out += (c ? "," : "") + columns[c];
        out += "\n";
        for (const auto& row : rows) {
            for (std::size_t c = 0; c < row.size(); ++c)
                out += (c ? "," : "") + Cell(row[c], o.general.digits);
            out += "\n";
        }
    }
    if (!o.plot.empty()) {
        plot::ChartData chart =
            plot::RangeChart(std::string(ballistics::Symbol(setup.rangeUnit)),
                             std::string(engine::Info(setup.lengthUnit).symbol));
        for (const auto& row : rows) plot::AddRangePoint(chart, row[0], row[5], row[6]);
        if (const int status = RenderPlot(chart, o.plot, error))
            return failure = {status, error}, false;
    }
    return true;
}

// What `zone` writes (the sentence, or JSON with --json), the plot drawn
// when asked for; false with `failure` set when it cannot be made.
bool ZoneOutput(const GunOptions& o, const std::string& beltText, const std::string& deckText,
                std::string& out, Failure& failure) {
    Setup setup;
    if (!o.plot.empty() && !IsPlotFileName(o.plot))
        return failure = {kExitUsage, "--plot takes a file name ending in .svg or .png", true},
               false;
    if (!ReadSetup(o, true, setup, failure)) return false;
    const auto belt =
        Measured(beltText, Kind::length, setup.lengthUnit, Unit::metre, "belt", true, failure);
    if (!belt) return false;
    const auto deck =
        Measured(deckText, Kind::length, setup.lengthUnit, Unit::metre, "deck", true, failure);
    if (!deck) return false;
    const ballistics::Penetrator penetrator(*setup.plates, setup.diameter, setup.mass);
    const ballistics::ImmuneZone zone =
        ballistics::FindImmuneZone(setup.source->Curve(), penetrator, *belt, *deck);
    if (!zone.error.empty()) return failure = {kExitFailed, zone.error}, false;

    const ballistics::RangeUnit unit = setup.rangeUnit;
    const std::string suffix(ballistics::Symbol(unit));
    const double speedScale =
        static_cast<double>(engine::ConversionFactor(Unit::metre_per_second, setup.speedUnit));
    const std::string inner = ballistics::RangeText(zone.inner.impact.range, unit);
    const std::string outer = ballistics::RangeText(zone.outer.impact.range, unit);
    std::string verdict;
    if (zone.immune) {
        verdict = "immune from " + inner + " to " + outer;
        if (zone.inner.plateHolds || zone.outer.plateHolds)
            verdict +=
                std::string(" (") + (zone.inner.plateHolds ? "the belt holds at every range" : "") +
                (zone.inner.plateHolds && zone.outer.plateHolds ? "; " : "") +
                (zone.outer.plateHolds ? "the deck holds out to the longest range" : "") + ")";
    } else {
        verdict =
            "no immune zone: the belt is perforated out to " + inner + ", the deck from " + outer;
    }
    out = verdict + "\n";
    if (o.json) {
        nlohmann::ordered_json json;
        json["inputs"] = setup.inputs;
        json["form_factor"] = setup.formFactor;
        json["immune"] = zone.immune;
        const auto limit = [&](const char* name, const ballistics::ZoneLimit& l,
                               const char* holds) {
            json[std::string(name) + "_limit_" + suffix] =
                l.impact.range / ballistics::Metres(unit);
            json[std::string(name) + "_" + Column("strike", setup.speedUnit)] =
                l.impact.strike * speedScale;
            json[std::string(name) + "_fall_deg"] = l.impact.fall * 180 / kPi;
            json[holds] = l.plateHolds;
        };
        limit("inner", zone.inner, "belt_holds");
        limit("outer", zone.outer, "deck_holds");
        out = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    }
    if (!o.plot.empty()) {
        const double lengthScale =
            static_cast<double>(engine::ConversionFactor(Unit::metre, setup.lengthUnit));
        const std::string lengthSymbol(engine::Info(setup.lengthUnit).symbol);
        plot::ChartData chart = plot::RangeChart(suffix, lengthSymbol);
        for (const ballistics::Impact& impact :
             ballistics::ImpactsAlong(setup.source->Curve(), 200))
            plot::AddRangePoint(chart, impact.range / ballistics::Metres(unit),
                                penetrator.Belt(impact) * lengthScale,
                                penetrator.Deck(impact) * lengthScale);
        plot::ZoneMarks marks;
        marks.belt = *belt * lengthScale;
        marks.deck = *deck * lengthScale;
        marks.immune = zone.immune;
        marks.inner = zone.inner.impact.range / ballistics::Metres(unit);
        marks.outer = zone.outer.impact.range / ballistics::Metres(unit);
        marks.verdict = verdict;
        marks.lengthSymbol = lengthSymbol;
        plot::AddZone(chart, marks);
        std::string error;
        if (const int status = RenderPlot(chart, o.plot, error))
            return failure = {status, error}, false;
    }
    return true;
}

}  // namespace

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
    std::optional<std::string> ranges, elevations;
    AddGunOptions(app, o);
    app.add_option("--ranges", ranges,
                   "START:STOP:STEP or a list, in --range-units unless a unit is written")
        ->type_name("RANGES");
    app.add_option("--elevations", elevations,
                   "a list of elevations in degrees, one row each, instead of --ranges")
        ->type_name("LIST");
    AddDigitsOption(app, o.general);
    if (const auto status = ParseOrExit(app, argc, argv)) return *status;

    Failure failure;
    std::string out;
    if (!RangeOutput(o, ranges, elevations, out, failure)) return Report(failure, app, o.json);
    Write(stdout, out);
    return kExitSolved;
}

int RunZoneCommand(int argc, const char* const* argv) {
    CLI::App app(
        "Finds the immune zone of a belt and a deck against a gun: beyond the inner limit\n"
        "the belt holds, short of the outer limit the deck holds. Prints 'immune from\n"
        "19,600 yd to 28,300 yd', or 'no immune zone: ...' when the limits cross. Striking\n"
        "velocity need not fall with range: a dense scan finds every crossing.\n\n"
        "Exit status: 0 answered (immune or not), 1 a value that cannot be used (named),\n"
        "2 a usage error.",
        "demarre-cli zone");
    GunOptions o;
    std::string beltText, deckText;
    AddGunOptions(app, o);
    app.add_option("--belt", beltText, "the belt's thickness, with an optional unit")
        ->type_name("LENGTH")
        ->required();
    app.add_option("--deck", deckText, "the deck's thickness, with an optional unit")
        ->type_name("LENGTH")
        ->required();
    if (const auto status = ParseOrExit(app, argc, argv)) return *status;

    Failure failure;
    std::string out;
    if (!ZoneOutput(o, beltText, deckText, out, failure)) return Report(failure, app, o.json);
    Write(stdout, out);
    return kExitSolved;
}

RangeRun RangeFromStudy(const engine::RangeSection& r, const engine::SettingsSection& settings,
                        const std::string& folder, bool zone) {
    // The options the command line would be given for the same values.
    GunOptions o;
    o.general.units = std::string(engine::Name(settings.units));
    o.general.kUnits = std::string(engine::Name(engine::KConventionOf(settings)));
    const engine::ExponentTexts& e = settings.exponents;
    o.general.exponents = e.diameter + "," + e.thickness + "," + e.weight;
    o.general.obliquity = e.obliquity;
    const auto given = [](const std::string& text) {
        return text.empty() ? std::nullopt : std::optional(text);
    };
    const auto beside = [&](const std::string& path) -> std::optional<std::string> {
        if (path.empty()) return std::nullopt;
        return path.front() == '/' ? path : folder + "/" + path;
    };
    o.diameter = given(r.diameter), o.weight = given(r.weight), o.muzzle = given(r.muzzle);
    o.drag = given(r.drag), o.formFactor = given(r.formFactor), o.bc = given(r.bc),
    o.cd = given(r.cd);
    o.match = r.match;
    o.matchFile = beside(r.matchFile);
    o.table = beside(r.table);
    o.high = r.high;
    o.atmosphere = r.atmosphere, o.gravity = r.gravity, o.rangeUnits = r.rangeUnits;
    RangeRun run;
    const auto number = [&](const std::string& text, const char* name, std::optional<double>& out) {
        if (text.empty()) return true;
        out = engine::ParseNumber(text);
        if (!out) run = {kExitFailed, "", std::string(name) + ": '" + text + "' is not a number"};
        return out.has_value();
    };
    if (!number(r.seaLevelDensity, "sea level density", o.seaLevelDensity) ||
        !number(r.seaLevelTemperature, "sea level temperature", o.seaLevelTemperature))
        return run;
    o.kfactor = given(r.kfactor), o.beltKfactor = given(r.beltKfactor),
    o.deckKfactor = given(r.deckKfactor);
    o.deckExponents = given(r.deckExponents), o.deckObliquity = given(r.deckObliquityExponent);
    o.beltInclination = r.beltInclination, o.targetAngle = r.targetAngle;

    Failure failure;
    const bool made = zone ? ZoneOutput(o, r.belt, r.deck, run.out, failure)
                           : RangeOutput(o, given(r.ranges), given(r.elevations), run.out, failure);
    if (!made) run = {failure.status, "", failure.message};
    return run;
}

}  // namespace demarre::cli
