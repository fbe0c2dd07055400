#include "engine/ballistics/range_request.h"

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/ballistics/range_table.h"
#include "engine/core/settings_text.h"
#include "engine/io/json_line.h"

namespace demarre::engine::ballistics {
namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr long kMaxRows = 100000;

// The fault `fault` is set to on the way out of every reader below.
struct Faulty {
    std::optional<RangeFault>& fault;
    bool Fail(std::string message, std::string field = {}, bool usage = false) {
        fault = RangeFault{std::move(message), usage, std::move(field)};
        return false;
    }
    bool Usage(std::string message, std::string field = {}) {
        return Fail(std::move(message), std::move(field), true);
    }
};

std::optional<double> Measured(const std::string& text, Kind kind, Unit defaultUnit, Unit to,
                               const char* name, const char* field, bool positive, Faulty& f) {
    std::string fault;
    const auto measure = ParseMeasure(text, kind, defaultUnit, fault);
    if (!measure) {
        f.Fail(std::string(name) + ": " + fault, field);
        return std::nullopt;
    }
    const double value = static_cast<double>(measure->number * ConversionFactor(measure->unit, to));
    if (!std::isfinite(value) || (positive && !(value > 0))) {
        f.Fail(std::string(name) + " must be positive and finite (got " +
                   ShortestDecimal(measure->number) + " " +
                   std::string(Info(measure->unit).symbol) + ")",
               field);
        return std::nullopt;
    }
    return value;
}

std::optional<double> Number(const std::string& text, const char* name, const char* field,
                             Faulty& f) {
    const auto number = ParseNumber(text);
    if (!number) f.Fail(std::string(name) + ": '" + text + "' is not a number", field);
    return number;
}

std::optional<double> Range(std::string_view text, RangeUnit unit, const char* field, Faulty& f) {
    std::string fault;
    const auto range = ParseRange(text, unit, fault);
    if (!range) f.Fail("range: " + fault, field);
    return range;
}

std::optional<Settings> ReadSettingsOf(const RangeRequest& r,
                                       const std::optional<std::string>& exponents,
                                       const std::optional<std::string>& obliquity,
                                       std::string& error) {
    SettingsText text;
    text.units = r.units;
    text.kUnits = r.kUnits;
    text.unitsName = "--units";
    text.kUnitsName = "--k-units";
    if (exponents && !SplitExponents("--exponents", *exponents, text.exponents, error))
        return std::nullopt;
    if (obliquity) text.exponents.obliquity = *obliquity;
    return ReadSettings(text, error);
}

// Everything read from the request, in SI units.
struct Setup {
    Settings settings;
    RangeUnit rangeUnit = RangeUnit::metre;
    Unit lengthUnit = Unit::millimetre, speedUnit = Unit::metre_per_second;
    double diameter = 0, mass = 0;
    bool haveShell = false;
    std::unique_ptr<ImpactSource> source;
    Gun gun;
    std::optional<PlateSetup> plates;
    nlohmann::ordered_json inputs;
    nlohmann::ordered_json formFactor;  // null in table mode
    std::string fitted;
};

// Reads the request into `setup`; false with the fault set when it cannot be used.
bool ReadSetup(const RangeRequest& o, bool wantPlates, Setup& setup, Faulty& f) {
    std::string error;
    const auto settings = ReadSettingsOf(o, o.exponents, o.obliquity, error);
    if (!settings) return f.Usage(error);
    setup.settings = *settings;
    const auto rangeUnit = RangeUnitBySymbol(o.rangeUnits);
    if (!rangeUnit)
        return f.Usage("--range-units must be m, km, yd or nmi, not '" + o.rangeUnits + "'",
                       "range_units");
    setup.rangeUnit = *rangeUnit;
    setup.lengthUnit = DefaultUnit(Kind::length, settings->units);
    setup.speedUnit = DefaultUnit(Kind::speed, settings->units);
    const auto atmosphere = AtmosphereLawByName(o.atmosphere);
    if (!atmosphere)
        return f.Usage("--atmosphere must be isa, us1984 or uk1984, not '" + o.atmosphere + "'",
                       "atmosphere");
    const auto gravity = GravityLawByName(o.gravity);
    if (!gravity)
        return f.Usage("--gravity must be constant or height, not '" + o.gravity + "'", "gravity");
    if (o.table && (o.muzzle || o.drag || o.formFactor || o.bc || o.cd || !o.match.empty() ||
                    o.matchFile || o.high))
        return f.Usage(
            "--table replaces the gun: no --muzzle, --drag, --form-factor, --bc, --cd, "
            "--match, --match-file or --high with it",
            "table");
    if (!o.match.empty() && o.matchFile)
        return f.Usage("give --match or --match-file, not both", "match_file");

    if (o.diameter) {
        const auto d = Measured(*o.diameter, Kind::length, setup.lengthUnit, Unit::metre,
                                "diameter", "diameter", true, f);
        if (!d) return false;
        setup.diameter = *d;
    }
    if (o.weight) {
        const auto m = Measured(*o.weight, Kind::mass, DefaultUnit(Kind::mass, settings->units),
                                Unit::kilogram, "weight", "weight", true, f);
        if (!m) return false;
        setup.mass = *m;
    }
    setup.haveShell = o.diameter && o.weight;
    setup.inputs["units"] = Name(settings->units);
    setup.inputs["range_units"] = o.rangeUnits;
    if (o.diameter) setup.inputs["diameter"] = *o.diameter;
    if (o.weight) setup.inputs["weight"] = *o.weight;

    if (o.table) {
        auto table = std::make_shared<PublishedTable>();
        if (std::string fault = table->ReadFile(*o.table, setup.rangeUnit, settings->units);
            !fault.empty())
            return f.Fail("table: " + fault, "table");
        setup.inputs["table"] = *o.table;
        setup.source = std::make_unique<ImpactSource>(std::move(table));
    } else {
        if (!o.diameter || !o.weight || !o.muzzle)
            return f.Usage("give --diameter, --weight and --muzzle (or --table)",
                           !o.diameter ? "diameter"
                           : !o.weight ? "weight"
                                       : "muzzle");
        Gun& gun = setup.gun;
        gun.diameter = setup.diameter;
        gun.mass = setup.mass;
        const auto v = Measured(*o.muzzle, Kind::speed, setup.speedUnit, Unit::metre_per_second,
                                "muzzle velocity", "muzzle", true, f);
        if (!v) return false;
        gun.muzzleVelocity = *v;
        DragSpec drag;
        drag.table = o.drag.value_or("");
        if (o.formFactor &&
            !(drag.formFactor = Number(*o.formFactor, "form factor", "form_factor", f)))
            return false;
        if (o.bc && !(drag.ballisticCoefficient = Number(*o.bc, "ballistic coefficient", "bc", f)))
            return false;
        if (o.cd && !(drag.constantCd = Number(*o.cd, "drag coefficient", "cd", f))) return false;
        if (std::string fault = ApplyDrag(drag, gun); !fault.empty())
            return f.Fail(fault, o.formFactor ? "form_factor" : o.bc ? "bc" : o.cd ? "cd" : "drag");
        gun.atmosphere.law = *atmosphere;
        if (o.seaLevelDensity &&
            !(gun.atmosphere.seaLevelDensity =
                  Number(*o.seaLevelDensity, "sea level density", "sea_level_density", f)))
            return false;
        if (o.seaLevelTemperature &&
            !(gun.atmosphere.seaLevelTemperature = Number(
                  *o.seaLevelTemperature, "sea level temperature", "sea_level_temperature", f)))
            return false;
        gun.gravity = *gravity;
        if (std::string fault = CheckGun(gun); !fault.empty()) return f.Fail(fault);
        setup.inputs["muzzle"] = *o.muzzle;
        setup.inputs["drag"] = o.cd ? "constant" : drag.table;
        setup.inputs["atmosphere"] = o.atmosphere;
        setup.inputs["gravity"] = o.gravity;
        setup.inputs["branch"] = o.high ? "high" : "low";

        // Published (range, elevation) points to fit the form factor to.
        std::vector<MatchPoint> points;
        for (const std::string& text : o.match) {
            const std::size_t equals = text.find('=');
            if (equals == std::string::npos)
                return f.Usage("--match takes RANGE=ELEVATION, not '" + text + "'", "match");
            const auto range =
                Range(std::string_view(text).substr(0, equals), setup.rangeUnit, "match", f);
            if (!range) return false;
            const auto elevation = Measured(text.substr(equals + 1), Kind::angle, Unit::degree,
                                            Unit::radian, "match elevation", "match", true, f);
            if (!elevation) return false;
            points.push_back({MatchPoint::Kind::rangeAtElevation, *elevation, *range});
        }
        if (o.matchFile) {
            PublishedTable rows;
            if (std::string fault = rows.ReadFile(*o.matchFile, setup.rangeUnit, settings->units);
                !fault.empty())
                return f.Fail("match file: " + fault, "match_file");
            if (!rows.Columns().elevation)
                return f.Fail("match file: " + *o.matchFile + ": no elevation column",
                              "match_file");
            for (std::size_t i = 0; i < rows.Rows(); ++i)
                points.push_back(
                    {MatchPoint::Kind::rangeAtElevation, rows.Row(i).elevation, rows.Row(i).range});
        }
        if (!points.empty()) {
            const FormFactorFit fit = FitFormFactorCurve(gun, points);
            if (!fit.error.empty()) return f.Fail(fit.error, o.matchFile ? "match_file" : "match");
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
            std::string text = "form factor";
            for (std::size_t i = 0; i < gun.formFactor.factors.size(); ++i)
                text +=
                    (i ? ", " : " ") + SixDigits(gun.formFactor.factors[i]) +
                    (gun.formFactor.Constant()
                         ? ""
                         : " at " + SixDigits(gun.formFactor.elevations[i] * 180 / kPi) + " deg");
            setup.fitted = text + " (fitted)";
        }
        setup.source = std::make_unique<ImpactSource>(gun, o.high ? Branch::high : Branch::low);
    }

    const bool plates = o.kfactor || o.beltKfactor || o.deckKfactor;
    if (!plates && !wantPlates) return true;
    if (!setup.haveShell)
        return f.Usage("the plates need --diameter and --weight",
                       !o.diameter ? "diameter" : "weight");
    if (!(o.kfactor || (o.beltKfactor && o.deckKfactor)))
        return f.Usage("give --kfactor (or both --belt-kfactor and --deck-kfactor)", "kfactor");
    PlateSetup p;
    p.belt.settings = p.deck.settings = *settings;
    const auto k = [&](const std::optional<std::string>& own, const char* name,
                       const char* field) -> std::optional<double> {
        const std::string& text = own ? *own : *o.kfactor;
        const auto value = ParseNumber(text);
        if (!value || !(*value > 0) || !std::isfinite(*value)) {
            f.Fail(std::string(name) + " must be a positive number (got '" + text + "')",
                   own ? field : "kfactor");
            return std::nullopt;
        }
        return value;
    };
    const auto beltK = k(o.beltKfactor, "belt kfactor", "belt_kfactor");
    if (!beltK) return false;
    const auto deckK = k(o.deckKfactor, "deck kfactor", "deck_kfactor");
    if (!deckK) return false;
    p.belt.kfactor = *beltK;
    p.deck.kfactor = *deckK;
    if (o.deckExponents || o.deckObliquity) {
        const auto deckSettings =
            ReadSettingsOf(o, o.deckExponents ? o.deckExponents : o.exponents,
                           o.deckObliquity ? o.deckObliquity : o.obliquity, error);
        if (!deckSettings)
            return f.Usage("deck: " + error,
                           o.deckExponents ? "deck_exponents" : "deck_obliquity_exponent");
        p.deck.settings = *deckSettings;
    }
    const auto inclination = Measured(o.beltInclination, Kind::angle, Unit::degree, Unit::radian,
                                      "belt inclination", "belt_inclination", false, f);
    if (!inclination) return false;
    const auto target = Measured(o.targetAngle, Kind::angle, Unit::degree, Unit::radian,
                                 "target angle", "target_angle", false, f);
    if (!target) return false;
    if (!(std::abs(*inclination) < kPi / 2))
        return f.Fail("belt inclination must lie between -90 and 90 deg", "belt_inclination");
    if (!(std::abs(*target) < kPi / 2))
        return f.Fail("target angle must lie between -90 and 90 deg", "target_angle");
    p.beltInclination = *inclination;
    p.targetAngle = *target;
    if (setup.source->IsTable() && !setup.source->Curve().At(setup.source->Curve().First())->fall)
        return f.Fail("table: no fall column, which belt and deck need", "table");
    setup.plates = p;
    setup.inputs["kfactor_belt"] = p.belt.kfactor;
    setup.inputs["kfactor_deck"] = p.deck.kfactor;
    setup.inputs["belt_inclination_deg"] = p.beltInclination * 180 / kPi;
    setup.inputs["target_angle_deg"] = p.targetAngle * 180 / kPi;
    return true;
}

// "strike_ft_s", "belt_in"
std::string Column(const char* name, Unit unit) {
    return std::string(name) + "_" + std::string(Info(unit).columnSuffix);
}

// The ranges START:STOP:STEP (STOP included when a step lands on it) or a list.
bool ReadRanges(const std::string& text, RangeUnit unit, std::vector<double>& out, Faulty& f) {
    if (text.find(':') != std::string::npos) {
        const std::size_t a = text.find(':'), b = text.find(':', a + 1);
        if (b == std::string::npos || text.find(':', b + 1) != std::string::npos)
            return f.Usage("--ranges takes START:STOP:STEP or a list, not '" + text + "'",
                           "ranges");
        const auto start = Range(text.substr(0, a), unit, "ranges", f);
        const auto stop =
            start ? Range(text.substr(a + 1, b - a - 1), unit, "ranges", f) : std::nullopt;
        const auto step = stop ? Range(text.substr(b + 1), unit, "ranges", f) : std::nullopt;
        if (!step) return false;
        if (!(*step > 0) || !(*stop >= *start))
            return f.Usage("--ranges: STEP must be positive and STOP at least START", "ranges");
        const double count = std::floor((*stop - *start) / *step + 1e-9);
        if (count >= kMaxRows) return f.Usage("--ranges makes more than 100000 rows", "ranges");
        for (long i = 0; i <= static_cast<long>(count); ++i)
            out.push_back(*start + *step * static_cast<double>(i));
        return true;
    }
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        const auto range =
            Range(std::string_view(text).substr(begin, comma - begin), unit, "ranges", f);
        if (!range) return false;
        out.push_back(*range);
        begin = comma + 1;
    }
    return true;
}

bool ReadElevations(const std::string& text, std::vector<double>& out, Faulty& f) {
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        const auto e = Measured(text.substr(begin, comma - begin), Kind::angle, Unit::degree,
                                Unit::radian, "elevation", "elevations", true, f);
        if (!e) return false;
        out.push_back(*e);
        begin = comma + 1;
    }
    return true;
}

}  // namespace

RangeTable MakeRangeTable(const RangeRequest& o, bool wantPlates) {
    RangeTable out;
    Faulty f{out.fault};
    const auto failed = [&] {
        out.columns.clear();
        out.rows.clear();
        return out;
    };
    if (o.ranges && o.elevations) {
        f.Usage("give --ranges or --elevations, not both", "elevations");
        return failed();
    }
    Setup setup;
    const bool read = ReadSetup(o, wantPlates, setup, f);
    out.fitted = setup.fitted;
    if (!read) return failed();
    std::vector<double> at;
    if (o.ranges && !ReadRanges(*o.ranges, setup.rangeUnit, at, f)) return failed();
    if (o.elevations && !ReadElevations(*o.elevations, at, f)) return failed();
    if (!o.ranges && !o.elevations && !setup.source->IsTable()) {
        f.Usage("give --ranges or --elevations", "ranges");
        return failed();
    }

    // Every row worked out before any is given: nothing half.
    std::vector<Impact> impacts;
    std::string error;
    if (!o.ranges && !o.elevations) {
        const PublishedTable* table = setup.source->Table();
        for (std::size_t i = 0; table && i < table->Rows(); ++i) impacts.push_back(table->Row(i));
    }
    for (const double value : at) {
        const auto impact = o.elevations ? setup.source->AtElevation(value, error)
                                         : setup.source->AtRange(value, setup.rangeUnit, error);
        if (!impact) {
            f.Fail(error, o.elevations ? "elevations" : "ranges");
            return failed();
        }
        impacts.push_back(*impact);
    }
    std::optional<Penetrator> penetrator;
    if (setup.plates) penetrator.emplace(*setup.plates, setup.diameter, setup.mass);

    const double rangeScale = 1 / Metres(setup.rangeUnit);
    const double speedScale =
        static_cast<double>(ConversionFactor(Unit::metre_per_second, setup.speedUnit));
    const double lengthScale = static_cast<double>(ConversionFactor(Unit::metre, setup.lengthUnit));
    out.rangeSymbol = std::string(Symbol(setup.rangeUnit));
    out.lengthSymbol = std::string(Info(setup.lengthUnit).symbol);
    out.columns = {"range_" + out.rangeSymbol, "elevation_deg", "time_s",
                   Column("strike", setup.speedUnit), "fall_deg"};
    if (penetrator) {
        out.columns.push_back(Column("belt", setup.lengthUnit));
        out.columns.push_back(Column("deck", setup.lengthUnit));
    }
    for (const Impact& impact : impacts) {
        std::vector<double> row = {impact.range * rangeScale, impact.elevation * 180 / kPi,
                                   impact.time, impact.strike * speedScale,
                                   impact.fall * 180 / kPi};
        if (penetrator) {
            row.push_back(penetrator->Belt(impact) * lengthScale);
            row.push_back(penetrator->Deck(impact) * lengthScale);
        }
        out.rows.push_back(std::move(row));
    }
    out.inputsJson = JsonLine(setup.inputs);
    out.formFactorJson = JsonLine(setup.formFactor);
    return out;
}

std::string RangeCsv(const RangeTable& table, std::optional<int> digits) {
    std::string out;
    for (std::size_t c = 0; c < table.columns.size(); ++c) out += (c ? "," : "") + table.columns[c];
    out += "\n";
    for (const auto& row : table.rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            out += (c ? "," : "") + (std::isnan(row[c]) ? "" : FormatNumber(row[c], digits));
        out += "\n";
    }
    return out;
}

Zone MakeZone(const RangeRequest& o, int curvePoints) {
    Zone out;
    Faulty f{out.fault};
    Setup setup;
    const bool read = ReadSetup(o, true, setup, f);
    out.fitted = setup.fitted;
    if (!read) return out;
    const auto belt =
        Measured(o.belt, Kind::length, setup.lengthUnit, Unit::metre, "belt", "belt", true, f);
    if (!belt) return out;
    const auto deck =
        Measured(o.deck, Kind::length, setup.lengthUnit, Unit::metre, "deck", "deck", true, f);
    if (!deck) return out;
    const Penetrator penetrator(*setup.plates, setup.diameter, setup.mass);
    const ImmuneZone zone = FindImmuneZone(setup.source->Curve(), penetrator, *belt, *deck);
    if (!zone.error.empty()) {
        f.Fail(zone.error);
        return out;
    }
    out.zone = zone;

    const RangeUnit unit = setup.rangeUnit;
    const std::string inner = RangeText(zone.inner.impact.range, unit);
    const std::string outer = RangeText(zone.outer.impact.range, unit);
    if (zone.immune) {
        out.verdict = "immune from " + inner + " to " + outer;
        if (zone.inner.plateHolds || zone.outer.plateHolds)
            out.verdict +=
                std::string(" (") + (zone.inner.plateHolds ? "the belt holds at every range" : "") +
                (zone.inner.plateHolds && zone.outer.plateHolds ? "; " : "") +
                (zone.outer.plateHolds ? "the deck holds out to the longest range" : "") + ")";
    } else {
        out.verdict =
            "no immune zone: the belt is perforated out to " + inner + ", the deck from " + outer;
    }

    const double rangeScale = 1 / Metres(unit);
    const double speedScale =
        static_cast<double>(ConversionFactor(Unit::metre_per_second, setup.speedUnit));
    const double lengthScale = static_cast<double>(ConversionFactor(Unit::metre, setup.lengthUnit));
    out.rangeSymbol = std::string(Symbol(unit));
    out.lengthSymbol = std::string(Info(setup.lengthUnit).symbol);
    out.speedColumn = Column("strike", setup.speedUnit);
    out.belt = *belt * lengthScale;
    out.deck = *deck * lengthScale;
    out.inner = zone.inner.impact.range * rangeScale;
    out.outer = zone.outer.impact.range * rangeScale;
    out.innerStrike = zone.inner.impact.strike * speedScale;
    out.outerStrike = zone.outer.impact.strike * speedScale;
    if (curvePoints > 0)
        for (const Impact& impact : ImpactsAlong(setup.source->Curve(), curvePoints)) {
            out.range.push_back(impact.range * rangeScale);
            out.beltPerforated.push_back(penetrator.Belt(impact) * lengthScale);
            out.deckPerforated.push_back(penetrator.Deck(impact) * lengthScale);
        }
    out.inputsJson = JsonLine(setup.inputs);
    out.formFactorJson = JsonLine(setup.formFactor);
    return out;
}

}  // namespace demarre::engine::ballistics
