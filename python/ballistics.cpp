// demarre.trajectory, demarre.range_table and demarre.immune_zone: the
// engine's range work (engine/ballistics/) with keywords as the command line
// takes its options. Values are numbers in the default units of `units` or
// strings with units ("16 in"); ranges numbers in `range_units` or strings
// ("20000 yd").

#include "python/ballistics.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ballistics/range_table.h"
#include "python/arguments.h"

namespace demarre::python {
namespace {

namespace ballistics = engine::ballistics;
using engine::Kind;
using engine::Unit;

constexpr double kPi = 3.141592653589793238462643383279502884;

// A value of `kind` in `to`, from a number in `defaultUnit` or a string with a unit.
double Value(py::handle value, Kind kind, Unit defaultUnit, Unit to, const char* name) {
    // Both forms end as a number with its unit and share one conversion at the end: "16 in" asked
    // for in metres gives 16 * 0.0254 = 0.4064, and so does 16 with the inch as default unit.
    engine::Measure measure{0, defaultUnit};
    if (py::isinstance<py::str>(value)) {
        std::string fault;
        const auto read = engine::ParseMeasure(value.cast<std::string>(), kind, defaultUnit, fault);
        if (!read) ThrowValueError(std::string(name) + ": " + fault);
        measure = *read;
    } else {
        measure.number = value.cast<double>();
    }
    return static_cast<double>(measure.number * engine::ConversionFactor(measure.unit, to));
}

// The result is in metres in both branches: ParseRange's answer is taken as it is, while a number
// is scaled, so 20 with km gives 20000.
double RangeValue(py::handle value, ballistics::RangeUnit unit) {
    if (py::isinstance<py::str>(value)) {
        std::string fault;
        const auto range = ballistics::ParseRange(value.cast<std::string>(), unit, fault);
        if (!range) ThrowValueError("range: " + fault);
        return *range;
    }
    return value.cast<double>() * ballistics::Metres(unit);
}

// The keywords once read, with the gun in SI units. ReadShot fills it and the three entry points
// work from it; `source` answers for impacts, from a published table or from `gun`.
struct Shot {
    engine::Settings settings;
    ballistics::RangeUnit rangeUnit = ballistics::RangeUnit::metre;
    ballistics::Gun gun;
    std::unique_ptr<ballistics::ImpactSource> source;
    // Stays NaN for a table, and for a fitted curve that is not constant, as no one number would
    // describe either.
    double formFactor = NAN;
};

// The order matters: the settings come first because their unit system gives the default units of
// what follows, and the gun must be complete, with its form factor fitted, before `source` is made
// from it. The first bad keyword raises, so a Shot that is returned has a source.
Shot ReadShot(const GunKeywords& k) {
    Shot shot;
    shot.settings = ReadSettings(k.units, k.kUnits, k.exponents, k.obliquityExponent);
    const auto unit = ballistics::RangeUnitBySymbol(k.rangeUnits);
    if (!unit) ThrowValueError("range_units must be m, km, yd or nmi, not '" + k.rangeUnits + "'");
    shot.rangeUnit = *unit;
    const auto system = shot.settings.units;
    ballistics::Gun& gun = shot.gun;
    // Left out, diameter and weight are no error yet, since a table can answer without them;
    // ReadPlates asks for them when there are plates.
    if (!k.diameter.is_none())
        gun.diameter = Value(k.diameter, Kind::length, engine::DefaultUnit(Kind::length, system),
                             Unit::metre, "diameter");
    if (!k.weight.is_none())
        gun.mass = Value(k.weight, Kind::mass, engine::DefaultUnit(Kind::mass, system),
                         Unit::kilogram, "weight");
    // A table stands in for the flight, so muzzle, drag, atmosphere, gravity, match and high are
    // not looked at. Diameter and weight are read above because the plates need them with a table
    // too.
    if (k.table) {
        auto table = std::make_shared<ballistics::PublishedTable>();
        if (std::string fault = table->ReadFile(*k.table, shot.rangeUnit, system); !fault.empty())
            ThrowValueError("table: " + fault);
        shot.source = std::make_unique<ballistics::ImpactSource>(std::move(table));
        return shot;
    }
    if (k.muzzle.is_none()) ThrowValueError("muzzle: give the muzzle velocity (or a table)");
    gun.muzzleVelocity = Value(k.muzzle, Kind::speed, engine::DefaultUnit(Kind::speed, system),
                               Unit::metre_per_second, "muzzle velocity");
    ballistics::DragSpec drag{k.drag.value_or(""), k.formFactor, k.bc, k.cd};
    if (std::string fault = ballistics::ApplyDrag(drag, gun); !fault.empty())
        ThrowValueError(fault);
    const auto atmosphere = ballistics::AtmosphereLawByName(k.atmosphere);
    if (!atmosphere)
        ThrowValueError("atmosphere must be isa, us1984 or uk1984, not '" + k.atmosphere + "'");
    const auto gravity = ballistics::GravityLawByName(k.gravity);
    if (!gravity) ThrowValueError("gravity must be constant or height, not '" + k.gravity + "'");
    gun.atmosphere = {*atmosphere, k.seaLevelDensity, k.seaLevelTemperature};
    gun.gravity = *gravity;
    // Comes after the last gun keyword and before the fit and the source, so that neither is given
    // a gun that did not pass.
    if (std::string fault = ballistics::CheckGun(gun); !fault.empty()) ThrowValueError(fault);
    std::vector<ballistics::MatchPoint> points;
    // The key is the range and the value the elevation that reaches it, so {20000: 15} says 15
    // degrees carry 20000 range units; MatchPoint takes them the other way round, in radians and
    // metres.
    for (const auto& [range, elevation] : k.match)
        points.push_back(
            {ballistics::MatchPoint::Kind::rangeAtElevation,
             Value(elevation, Kind::angle, Unit::degree, Unit::radian, "match elevation"),
             RangeValue(range, shot.rangeUnit)});
    if (!points.empty()) {
        const auto fit = ballistics::FitFormFactorCurve(gun, points);
        if (!fit.error.empty()) ThrowValueError(fit.error);
        gun.formFactor = fit.formFactor;
    }
    // Read after the fit, whose curve replaces the form factor from the drag keywords, so that the
    // number reported is the one in use.
    if (gun.formFactor.Constant()) shot.formFactor = gun.formFactor.factors.front();
    shot.source = std::make_unique<ballistics::ImpactSource>(
        gun, k.high ? ballistics::Branch::high : ballistics::Branch::low);
    return shot;
}

// No K at all is no error but an empty result: RangeTable then leaves out the plate columns, while
// ImmuneZone refuses.
std::optional<ballistics::Penetrator> ReadPlates(const GunKeywords& k, const Shot& shot) {
    if (!k.kfactor && !k.beltKfactor && !k.deckKfactor) return std::nullopt;
    // One of belt_kfactor and deck_kfactor alone leaves the other plate without a K, unless
    // kfactor is there to fill in.
    if (!(k.kfactor || (k.beltKfactor && k.deckKfactor)))
        ThrowValueError("kfactor: give kfactor (or both belt_kfactor and deck_kfactor)");
    // Written as a negated test so that NaN fails as well.
    if (!(shot.gun.diameter > 0 && shot.gun.mass > 0))
        ThrowValueError("the plates need diameter and weight");
    ballistics::PlateSetup plates;
    plates.belt.settings = plates.deck.settings = shot.settings;
    // A plate's own K goes before the shared one: kfactor 1.0 with deck_kfactor 1.2 gives the belt
    // 1.0 and the deck 1.2.
    plates.belt.kfactor = k.beltKfactor.value_or(k.kfactor.value_or(0));
    plates.deck.kfactor = k.deckKfactor.value_or(k.kfactor.value_or(0));
    for (const double kf : {plates.belt.kfactor, plates.deck.kfactor})
        if (!(kf > 0) || !std::isfinite(kf)) ThrowValueError("kfactor must be positive and finite");
    plates.beltInclination =
        Value(k.beltInclination, Kind::angle, Unit::degree, Unit::radian, "belt inclination");
    plates.targetAngle =
        Value(k.targetAngle, Kind::angle, Unit::degree, Unit::radian, "target angle");
    // The Penetrator gets metres and kilograms, as ReadShot stored them, and answers with
    // thicknesses in metres.
    return ballistics::Penetrator(plates, shot.gun.diameter, shot.gun.mass);
}

// Copies into memory that numpy owns, so the vectors may go out of scope when the dict is
// returned.
py::array_t<double> Array(const std::vector<double>& values) {
    py::array_t<double> array(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

std::string Suffix(Unit unit) { return std::string(engine::Info(unit).columnSuffix); }

}  // namespace

// Flies one shot and gathers its points in five vectors of equal length. The output stays in
// seconds and metres whatever `units` says, as the fixed key names promise.
py::dict Trajectory(const GunKeywords& k, py::handle elevation, double interval) {
    Shot shot = ReadShot(k);
    if (shot.source->IsTable()) ThrowValueError("a trajectory needs a gun, not a table");
    if (!(interval > 0) || !std::isfinite(interval))
        ThrowValueError("interval must be positive and finite");
    const double e = Value(elevation, Kind::angle, Unit::degree, Unit::radian, "elevation");
    if (!(e > 0 && e <= kPi / 2)) ThrowValueError("elevation must be above 0 and at most 90 deg");
    std::vector<double> t, x, y, vx, vy;
    // The qualified name is the engine's class; plain Trajectory is the function being defined
    // here. The callback appends to each vector once per point, which keeps the columns in step.
    const auto impact = ballistics::Trajectory(shot.gun).Fly(
        e, 0, interval, [&](const ballistics::TrajectoryPoint& p) {
            t.push_back(p.time), x.push_back(p.x), y.push_back(p.y), vx.push_back(p.vx),
                vy.push_back(p.vy);
        });
    if (!impact) ThrowValueError("the shell does not come down");
    py::dict out;
    out["time_s"] = Array(t), out["x_m"] = Array(x), out["y_m"] = Array(y);
    out["vx_m_s"] = Array(vx), out["vy_m_s"] = Array(vy);
    return out;
}

// Builds the table in two passes: the first finds an impact per requested range or elevation, the
// second turns the SI values into columns in the units asked for. One item that cannot be answered
// raises, and no partial table comes back.
py::dict RangeTable(const GunKeywords& k, py::object ranges, py::object elevations) {
    Shot shot = ReadShot(k);
    const auto penetrator = ReadPlates(k, shot);
    std::vector<ballistics::Impact> impacts;
    std::string error;
    if (!ranges.is_none() && !elevations.is_none())
        throw py::type_error("give ranges or elevations, not both");
    if (ranges.is_none() && elevations.is_none()) throw py::type_error("give ranges or elevations");
    const bool byRange = !ranges.is_none();
    // Takes any iterable and keeps its order, duplicates included; a lone number is not iterable
    // and raises Python's TypeError.
    for (py::handle item : byRange ? ranges : elevations) {
        std::optional<ballistics::Impact> impact;
        if (byRange)
            impact = shot.source->AtRange(RangeValue(item, shot.rangeUnit), shot.rangeUnit, error);
        else
            impact = shot.source->AtElevation(
                Value(item, Kind::angle, Unit::degree, Unit::radian, "elevation"), error);
        if (!impact) ThrowValueError(error);
        impacts.push_back(*impact);
    }
    const Unit speed = engine::DefaultUnit(Kind::speed, shot.settings.units);
    const Unit length = engine::DefaultUnit(Kind::length, shot.settings.units);
    const double speedScale =
        static_cast<double>(engine::ConversionFactor(Unit::metre_per_second, speed));
    const double lengthScale = static_cast<double>(engine::ConversionFactor(Unit::metre, length));
    std::vector<double> range, elevation, time, strike, fall, belt, deck;
    // Lengths and speeds are scaled from SI, and angles come from radians: a fall of 0.5236
    // becomes 30 degrees.
    for (const auto& i : impacts) {
        range.push_back(i.range / ballistics::Metres(shot.rangeUnit));
        elevation.push_back(i.elevation * 180 / kPi), time.push_back(i.time);
        strike.push_back(i.strike * speedScale), fall.push_back(i.fall * 180 / kPi);
        // The comma makes both calls one statement under the `if`. Without a K both vectors stay
        // empty, and their keys are left out below.
        if (penetrator)
            belt.push_back(penetrator->Belt(i) * lengthScale),
                deck.push_back(penetrator->Deck(i) * lengthScale);
    }
    py::dict out;
    out[py::str("range_" + std::string(ballistics::Symbol(shot.rangeUnit)))] = Array(range);
    out["elevation_deg"] = Array(elevation), out["time_s"] = Array(time);
    out[py::str("strike_" + Suffix(speed))] = Array(strike);
    out["fall_deg"] = Array(fall);
    if (penetrator)
        out[py::str("belt_" + Suffix(length))] = Array(belt),
                              out[py::str("deck_" + Suffix(length))] = Array(deck);
    out["form_factor"] = shot.formFactor;
    return out;
}

// Unlike RangeTable this cannot do without a K, as the search sets the penetration along the
// source's curve against the two thicknesses. These go in as metres, the unit Penetrator answers
// in.
py::dict ImmuneZone(const GunKeywords& k, py::handle belt, py::handle deck) {
    Shot shot = ReadShot(k);
    const auto penetrator = ReadPlates(k, shot);
    if (!penetrator) ThrowValueError("kfactor: the zone needs a K");
    const Unit length = engine::DefaultUnit(Kind::length, shot.settings.units);
    const Unit speed = engine::DefaultUnit(Kind::speed, shot.settings.units);
    const double b = Value(belt, Kind::length, length, Unit::metre, "belt");
    const double d = Value(deck, Kind::length, length, Unit::metre, "deck");
    if (!(b > 0) || !(d > 0)) ThrowValueError("belt and deck must be positive");
    const auto zone = ballistics::FindImmuneZone(shot.source->Curve(), *penetrator, b, d);
    if (!zone.error.empty()) ThrowValueError(zone.error);
    const std::string suffix(ballistics::Symbol(shot.rangeUnit));
    const double speedScale =
        static_cast<double>(engine::ConversionFactor(Unit::metre_per_second, speed));
    py::dict out;
    out["immune"] = zone.immune;
    // Both limits get the same three keys under their own prefix, for instance inner_limit_yd and
    // outer_limit_yd with range_units "yd".
    for (const auto& [name, limit] : {std::pair{"inner", zone.inner}, {"outer", zone.outer}}) {
        out[py::str(std::string(name) + "_limit_" + suffix)] =
            limit.impact.range / ballistics::Metres(shot.rangeUnit);
        out[py::str(std::string(name) + "_strike_" + Suffix(speed))] =
            limit.impact.strike * speedScale;
        out[py::str(std::string(name) + "_fall_deg")] = limit.impact.fall * 180 / kPi;
    }
    // The inner limit belongs to the belt and the outer one to the deck, hence the pairing.
    out["belt_holds"] = zone.inner.plateHolds;
    out["deck_holds"] = zone.outer.plateHolds;
    return out;
}

}  // namespace demarre::python

namespace demarre::python {
namespace {

// Popping each known keyword is what lets ReadKeywords find the unknown ones at the end. None
// counts as not given, so the caller's value_or default applies to it too.
template <class T>
std::optional<T> Optional(py::kwargs& kw, const char* name) {
    if (!kw.contains(name)) return std::nullopt;
    py::object value = kw.attr("pop")(name);
    if (value.is_none()) return std::nullopt;
    return value.cast<T>();
}

// Here an explicit None is handed back as None, not replaced by `fallback`, unlike in Optional.
py::object Object(py::kwargs& kw, const char* name, py::object fallback) {
    return kw.contains(name) ? kw.attr("pop")(name) : fallback;
}

// The shared keywords out of `kw`; any left over is a TypeError naming it.
GunKeywords ReadKeywords(py::kwargs& kw) {
    GunKeywords k;
    k.diameter = Object(kw, "diameter", py::none());
    k.weight = Object(kw, "weight", py::none());
    k.muzzle = Object(kw, "muzzle", py::none());
    k.drag = Optional<std::string>(kw, "drag");
    k.table = Optional<std::string>(kw, "table");
    k.formFactor = Optional<double>(kw, "form_factor");
    k.bc = Optional<double>(kw, "bc");
    k.cd = Optional<double>(kw, "cd");
    k.seaLevelDensity = Optional<double>(kw, "sea_level_density");
    k.seaLevelTemperature = Optional<double>(kw, "sea_level_temperature");
    k.atmosphere = Optional<std::string>(kw, "atmosphere").value_or("isa");
    k.gravity = Optional<std::string>(kw, "gravity").value_or("constant");
    k.rangeUnits = Optional<std::string>(kw, "range_units").value_or("m");
    k.units = Optional<std::string>(kw, "units").value_or("metric");
    k.kUnits = Optional<std::string>(kw, "k_units");
    k.exponents = Object(kw, "exponents", k.exponents);
    k.obliquityExponent = Optional<double>(kw, "obliquity_exponent").value_or(1);
    if (kw.contains("match")) {
        py::dict match = kw.attr("pop")("match").cast<py::dict>();
        // The loop yields borrowed handles, and `match` gives up its reference at the end of the
        // block, so k.match takes references of its own.
        for (auto [range, elevation] : match)
            k.match.emplace_back(py::reinterpret_borrow<py::object>(range),
                                 py::reinterpret_borrow<py::object>(elevation));
    }
    k.high = Optional<bool>(kw, "high").value_or(false);
    k.kfactor = Optional<double>(kw, "kfactor");
    k.beltKfactor = Optional<double>(kw, "belt_kfactor");
    k.deckKfactor = Optional<double>(kw, "deck_kfactor");
    k.beltInclination = Object(kw, "belt_inclination", k.beltInclination);
    k.targetAngle = Object(kw, "target_angle", k.targetAngle);
    // Has to come after every pop above: what is left was not recognised, and the first such name
    // ends the call. A keyword added without its pop would be refused here.
    for (auto item : kw)
        throw py::type_error("unexpected keyword argument '" +
                             py::str(item.first).cast<std::string>() + "'");
    return k;
}

}  // namespace

// Registers the three functions. pybind11 binds the named parameters first and leaves the rest in
// `kw`, so each lambda hands ReadKeywords just the shared ones, to be read before the function
// proper starts.
void AddBallistics(py::module_& m) {
    using namespace pybind11::literals;
    constexpr const char* kKeywords =
        "Keywords as demarre-cli range takes its options: diameter, weight, muzzle (numbers in "
        "the\n"
        "default units of `units`, or strings with units), drag (\"G1\"... \"KD8\" or a CSV "
        "path),\n"
        "form_factor | bc | cd, atmosphere (\"isa\", \"us1984\", \"uk1984\"), sea_level_density,\n"
        "sea_level_temperature, gravity (\"constant\", \"height\"), range_units (\"m\", \"km\", "
        "\"yd\",\n"
        "\"nmi\"), units, k_units, exponents, obliquity_exponent, match ({range: elevation_deg}),\n"
        "high, table (a published range table's CSV path), kfactor, belt_kfactor, deck_kfactor,\n"
        "belt_inclination, target_angle. Invalid values raise ValueError naming them.";
    // The joined docstring is a temporary that lasts until the end of this statement, which is
    // enough because pybind11 keeps its own copy.
    m.def(
        "trajectory",
        [](py::handle elevation, double interval, py::kwargs kw) {
            return Trajectory(ReadKeywords(kw), elevation, interval);
        },
        "elevation"_a, "interval"_a = 0.1,
        (std::string("The flight at `elevation` (degrees, or a string with a unit), sampled every "
                     "`interval`\n"
                     "seconds and at the landing: a dict of float64 arrays time_s, x_m, y_m, "
                     "vx_m_s, vy_m_s.\n\n") +
         kKeywords)
            .c_str());
    m.def(
        "range_table",
        [](py::object ranges, py::object elevations, py::kwargs kw) {
            return RangeTable(ReadKeywords(kw), ranges, elevations);
        },
        "ranges"_a = py::none(), "elevations"_a = py::none(),
        (std::string(
             "A range table as demarre-cli range writes it: a dict of float64 arrays with the "
             "CSV's\n"
             "keys (range_m, elevation_deg, time_s, strike_m_s, fall_deg, and with a K belt_mm,\n"
             "deck_mm; the suffixes follow range_units and units) and form_factor.\n\n") +
         kKeywords)
            .c_str());
    m.def(
        "immune_zone",
        [](py::handle belt, py::handle deck, py::kwargs kw) {
            return ImmuneZone(ReadKeywords(kw), belt, deck);
        },
        "belt"_a, "deck"_a,
        (std::string(
             "The immune zone as demarre-cli zone --json gives it: immune, inner_limit_<unit>,\n"
             "outer_limit_<unit>, the striking velocity and fall at each, belt_holds, "
             "deck_holds.\n\n") +
         kKeywords)
            .c_str());
}

}  // namespace demarre::python
