#include "engine/study/unit_switch.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace demarre::engine {
namespace {

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "length mm>in": names a conversion, so that its undoing can be found.
std::string Conversion(Kind kind, Unit from, Unit to) {
    return std::to_string(static_cast<int>(kind)) + " " + std::string(Info(from).symbol) + ">" +
           std::string(Info(to).symbol);
}

// The text's value rewritten by `factor` (which undoes by `back`), or the
// text itself when it cannot be read (or is out of a double's range): the
// shortest decimal from 15 significant digits up that converts back to the
// same double (25.4 mm is 1 in, not the 0.9999999999999999 that the double
// nearest 25.4 gives), or failing that the converted double's own. The
// factors take the unit the value was read in (its own, as in "16 in").
template <class Factor, class Back>
std::string Rewritten(std::string_view text, Kind kind, Unit from, Factor factor, Back back) {
    std::string error;
    const auto measure = ParseMeasure(Trimmed(text), kind, from, error);
    if (Trimmed(text).empty() || !measure) return std::string(text);
    const double converted = static_cast<double>(measure->number * factor(measure->unit));
    // A number too large for a double is kept as typed, for the checks to name.
    if (!std::isfinite(converted)) return std::string(text);
    const long double undo = back(measure->unit);
    for (const int digits : {15, 16}) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, converted);
        const auto shorter = ParseNumber(buffer);
        if (shorter && static_cast<double>(*shorter * undo) == measure->number) return buffer;
    }
    return ShortestDecimal(converted);
}

// The text's value in `to`.
std::string Converted(std::string_view text, Kind kind, Unit from, Unit to) {
    return Rewritten(
        text, kind, from, [to](Unit unit) { return ConversionFactor(unit, to); },
        [to](Unit unit) { return ConversionFactor(to, unit); });
}

// "START:STOP:STEP" or "V1,V2,..." with each value converted, read as a
// sweep's --vary reads it: a range when there is a colon.
template <class Convert>
std::string EachValue(std::string_view text, Convert convert) {
    const char separator = text.find(':') != std::string_view::npos ? ':' : ',';
    std::string converted;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        converted += convert(text.substr(start, end - start));
        if (end == text.size()) break;
        converted += separator;
        start = end + 1;
    }
    return converted;
}

// "K metric>imperial 0.75,0.7,0.5,1": a K's conversion holds only for the
// exponents it was made under.
std::string KConversion(UnitSystem from, UnitSystem to, const Exponents& e) {
    return "K " + std::string(Name(from)) + ">" + std::string(Name(to)) + " " +
           ShortestDecimal(e.diameter) + "," + ShortestDecimal(e.thickness) + "," +
           ShortestDecimal(e.weight) + "," + ShortestDecimal(e.obliquity);
}

// A K's text in the convention `to`.
std::string KConverted(std::string_view text, UnitSystem from, UnitSystem to, const Exponents& e) {
    const long double factor = KConversionFactor(from, to, e),
                      back = KConversionFactor(to, from, e);
    return Rewritten(
        text, Kind::factor, Unit::none, [factor](Unit) { return factor; },
        [back](Unit) { return back; });
}

// How a K moves between two settings: only when its convention changes with
// them (it follows the units) and the exponents can be read. A K set apart
// means the same under any units.
struct KMove {
    UnitSystem from, to;
    Exponents exponents;
};
std::optional<KMove> KMoveBetween(const SettingsSection& from, const SettingsSection& to) {
    std::string error;
    const auto settings = ReadSettings(from, error);
    if (KConventionOf(from) == KConventionOf(to) || !settings) return std::nullopt;
    return KMove{KConventionOf(from), KConventionOf(to), settings->exponents};
}

Unit DefaultFor(Quantity q, UnitSystem system) {
    return Info(q).kind == Kind::factor ? Unit::none : DefaultUnit(Info(q).kind, system);
}

}  // namespace

std::string UnitSwitch::Typed(std::string_view converted, const std::string& conversion) const {
    const auto found = typed_.find(conversion + '\n' + std::string(converted));
    return found == typed_.end() ? std::string() : found->second;
}

std::string UnitSwitch::Remember(std::string_view text, std::string converted,
                                 const std::string& back) {
    if (converted != text) typed_[back + '\n' + converted] = std::string(text);
    return converted;
}

std::string UnitSwitch::Value(std::string_view text, Kind kind, Unit from, Unit to) {
    if (from == to) return std::string(text);
    const std::string conversion = Conversion(kind, from, to);
    if (std::string typed = Typed(text, conversion); !typed.empty()) return typed;
    return Remember(text, Converted(text, kind, from, to), Conversion(kind, to, from));
}

std::string UnitSwitch::Axis(std::string_view text, Kind kind, Unit from, Unit to) {
    if (from == to) return std::string(text);
    const std::string conversion = "axis " + Conversion(kind, from, to);
    if (std::string typed = Typed(text, conversion); !typed.empty()) return typed;
    const std::string converted =
        EachValue(text, [&](std::string_view value) { return Converted(value, kind, from, to); });
    return Remember(text, converted, "axis " + Conversion(kind, to, from));
}

std::string UnitSwitch::KValue(std::string_view text, UnitSystem from, UnitSystem to,
                               const Exponents& exponents) {
    if (from == to) return std::string(text);
    const std::string conversion = KConversion(from, to, exponents);
    if (std::string typed = Typed(text, conversion); !typed.empty()) return typed;
    return Remember(text, KConverted(text, from, to, exponents), KConversion(to, from, exponents));
}

std::string UnitSwitch::KAxis(std::string_view text, UnitSystem from, UnitSystem to,
                              const Exponents& exponents) {
    if (from == to) return std::string(text);
    const std::string conversion = "axis " + KConversion(from, to, exponents);
    if (std::string typed = Typed(text, conversion); !typed.empty()) return typed;
    const std::string converted = EachValue(
        text, [&](std::string_view value) { return KConverted(value, from, to, exponents); });
    return Remember(text, converted, "axis " + KConversion(to, from, exponents));
}

std::string UnitSwitch::Field(Quantity q, std::string_view text, const SettingsSection& from,
                              const SettingsSection& to) {
    if (Info(q).kind == Kind::factor) {
        const auto move = KMoveBetween(from, to);
        return move ? KValue(text, move->from, move->to, move->exponents) : std::string(text);
    }
    return Value(text, Info(q).kind, DefaultFor(q, from.units), DefaultFor(q, to.units));
}

std::string UnitSwitch::AxisField(Quantity q, std::string_view text, const SettingsSection& from,
                                  const SettingsSection& to) {
    if (Info(q).kind == Kind::factor) {
        const auto move = KMoveBetween(from, to);
        return move ? KAxis(text, move->from, move->to, move->exponents) : std::string(text);
    }
    return Axis(text, Info(q).kind, DefaultFor(q, from.units), DefaultFor(q, to.units));
}

Study UnitSwitch::Switch(const Study& study, UnitSystem units) {
    Study s = study;
    if (s.settings.units == units) return s;
    const SettingsSection was = s.settings;
    s.settings.units = units;
    const auto value = [&](std::string& text, Quantity q) {
        text = Field(q, text, was, s.settings);
    };
    const auto axis = [&](std::string& text, Quantity q) {
        text = AxisField(q, text, was, s.settings);
    };

    for (const Quantity q : kAllQuantities) {
        SolveRow& row = s.solve.rows[Index(q)];
        if (Info(q).kind == Kind::factor) {
            // A K that follows the units takes the new convention's value.
            if (q != s.solve.unknown || s.solve.check)
                row.text = Field(q, row.text, was, s.settings);
            continue;
        }
        const Unit unit = DefaultUnit(Info(q).kind, units);
        // The solved row shows its answer in its unit, whatever it holds.
        if (q != s.solve.unknown || s.solve.check)
            row.text = Value(row.text, Info(q).kind, row.unit, unit);
        row.unit = unit;
    }

    for (const Quantity q : kAllQuantities) value(s.sweep.values[Index(q)], q);
    for (SweepAxis& a : s.sweep.vary) axis(a.values, a.quantity);

    CompareSection& c = s.compare;
    value(c.diameter, Quantity::diameter);
    value(c.weight, Quantity::weight);
    value(c.kfactor, Quantity::kfactor);
    value(c.fixed, c.varied == Quantity::strike ? Quantity::angle : Quantity::strike);
    axis(c.values, c.varied);
    for (Shell& shell : c.shells) {
        value(shell.diameter, Quantity::diameter);
        value(shell.weight, Quantity::weight);
        value(shell.kfactor, Quantity::kfactor);
    }

    // The range section: the gun's and the plates' values in the new units,
    // its ranges in their own (range units are not the study's), its angles
    // in degrees as ever.
    RangeSection& r = s.range;
    value(r.diameter, Quantity::diameter);
    value(r.weight, Quantity::weight);
    value(r.muzzle, Quantity::strike);
    value(r.belt, Quantity::thickness);
    value(r.deck, Quantity::thickness);
    value(r.beltInclination, Quantity::angle);
    value(r.targetAngle, Quantity::angle);
    // A deck with exponents of its own converts its K under them; a K
    // shared by both plates is then written for each.
    if ((!r.deckExponents.empty() || !r.deckObliquityExponent.empty()) &&
        KMoveBetween(was, s.settings)) {
        SettingsSection deckWas = was, deckNow = s.settings;
        std::string error;
        if (!r.deckExponents.empty() &&
            SplitExponents("deck_exponents", r.deckExponents, deckWas.exponents, error))
            deckNow.exponents = deckWas.exponents;
        if (!r.deckObliquityExponent.empty())
            deckWas.exponents.obliquity = deckNow.exponents.obliquity = r.deckObliquityExponent;
        if (r.deckKfactor.empty() && !r.kfactor.empty()) {
            r.deckKfactor = r.kfactor;
            if (r.beltKfactor.empty()) r.beltKfactor = r.kfactor;
            r.kfactor.clear();
        }
        r.deckKfactor = Field(Quantity::kfactor, r.deckKfactor, deckWas, deckNow);
    } else {
        value(r.deckKfactor, Quantity::kfactor);
    }
    value(r.kfactor, Quantity::kfactor);
    value(r.beltKfactor, Quantity::kfactor);
    return s;
}

}  // namespace demarre::engine
