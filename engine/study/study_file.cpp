#include "engine/study/study_file.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace demarre::engine {
namespace {

// Keys stay in the order written, so a saved file reads top-down: format and
// version first, then the tabs in order.
using json = nlohmann::ordered_json;

// A reading failure with the path of the offending key ("solve.rows[2].unit").
struct StudyError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw StudyError{where + ": " + what};
}

std::string_view TypeName(const json& value) { return value.type_name(); }

// Each reader takes an optional key: absent keeps the default.
void Read(const json& object, const char* key, const std::string& where, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_string())
        Fail(where + "." + key, "expected a string, got " + std::string(TypeName(*it)));
    out = it->get<std::string>();
}

void Read(const json& object, const char* key, const std::string& where, bool& out) {
    const auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_boolean())
        Fail(where + "." + key, "expected true or false, got " + std::string(TypeName(*it)));
    out = it->get<bool>();
}

void Read(const json& object, const char* key, const std::string& where, Quantity& out) {
    std::string name(Info(out).name);
    Read(object, key, where, name);
    const auto quantity = QuantityByName(name);
    if (!quantity) Fail(where + "." + key, "'" + name + "' is not a quantity");
    out = *quantity;
}

void Read(const json& object, const char* key, const std::string& where, UnitSystem& out) {
    std::string name(Name(out));
    Read(object, key, where, name);
    const auto system = UnitSystemByName(name);
    if (!system) throw StudyError{UnitSystemFault(where + "." + key, name)};
    out = *system;
}

// K's convention follows the units unless set apart. A file from before
// "k_follows_units" was written holds only the convention in force: one
// other than the units' was set apart, and stays so, so that its K values
// keep their meaning.
void ReadKConvention(const json& settings, SettingsSection& out) {
    UnitSystem k = out.units;
    Read(settings, "k_convention", "settings", k);
    if (!settings.contains("k_follows_units")) {
        out.kConvention = k != out.units ? std::optional(k) : std::nullopt;
        return;
    }
    bool follows = true;
    Read(settings, "k_follows_units", "settings", follows);
    if (follows && k != out.units)
        Fail("settings.k_follows_units", "true, but k_convention '" + std::string(Name(k)) +
                                             "' is not the units '" + std::string(Name(out.units)) +
                                             "'");
    out.kConvention = follows ? std::nullopt : std::optional(k);
}

const json* Section(const json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) return nullptr;
    if (!it->is_object())
        Fail(where + key, "expected an object, got " + std::string(TypeName(*it)));
    return &*it;
}

const json* Array(const json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) return nullptr;
    if (!it->is_array())
        Fail(where + "." + key, "expected an array, got " + std::string(TypeName(*it)));
    return &*it;
}

const json& Element(const json& array, std::size_t i, const std::string& where) {
    if (!array[i].is_object())
        Fail(where + "[" + std::to_string(i) + "]",
             "expected an object, got " + std::string(TypeName(array[i])));
    return array[i];
}

// The six quantities as an object keyed by name.
json ByQuantity(const std::array<std::string, kQuantityCount>& texts) {
    json object = json::object();
    for (const Quantity q : kAllQuantities) object[std::string(Info(q).name)] = texts[Index(q)];
    return object;
}

void ReadByQuantity(const json& parent, const char* key, const std::string& where,
                    std::array<std::string, kQuantityCount>& texts) {
    const json* object = Section(parent, key, where + ".");
    if (!object) return;
    for (const Quantity q : kAllQuantities)
        Read(*object, std::string(Info(q).name).c_str(), where + "." + key, texts[Index(q)]);
}

// The range section's text fields by key, for writing and reading alike.
template <typename Section>
auto RangeTexts(Section& r) {
    return std::array<std::pair<const char*, decltype(&r.diameter)>, 25>{{
        {"diameter", &r.diameter},
        {"weight", &r.weight},
        {"muzzle", &r.muzzle},
        {"drag", &r.drag},
        {"form_factor", &r.formFactor},
        {"bc", &r.bc},
        {"cd", &r.cd},
        {"match_file", &r.matchFile},
        {"table", &r.table},
        {"atmosphere", &r.atmosphere},
        {"gravity", &r.gravity},
        {"sea_level_density", &r.seaLevelDensity},
        {"sea_level_temperature", &r.seaLevelTemperature},
        {"range_units", &r.rangeUnits},
        {"ranges", &r.ranges},
        {"elevations", &r.elevations},
        {"kfactor", &r.kfactor},
        {"belt_kfactor", &r.beltKfactor},
        {"deck_kfactor", &r.deckKfactor},
        {"deck_exponents", &r.deckExponents},
        {"deck_obliquity_exponent", &r.deckObliquityExponent},
        {"belt_inclination", &r.beltInclination},
        {"target_angle", &r.targetAngle},
        {"belt", &r.belt},
        {"deck", &r.deck},
    }};
}

json ToJson(const RangeSection& r) {
    json out = json::object();
    for (const auto& [key, text] : RangeTexts(r)) out[key] = *text;
    out["match"] = r.match;
    out["high"] = r.high;
    return out;
}

void ReadRange(const json& section, RangeSection& r) {
    for (const auto& [key, text] : RangeTexts(r)) Read(section, key, "range", *text);
    Read(section, "high", "range", r.high);
    if (const json* match = Array(section, "match", "range")) {
        r.match.clear();
        for (std::size_t i = 0; i < match->size(); ++i) {
            if (!(*match)[i].is_string())
                Fail("range.match[" + std::to_string(i) + "]",
                     "expected a string, got " + std::string(TypeName((*match)[i])));
            r.match.push_back((*match)[i].get<std::string>());
        }
    }
}

json ToJson(const Study& s) {
    json settings = {
        {"units", Name(s.settings.units)},
        // The convention in force, for any reader, and whether it moves with
        // the units.
        {"k_convention", Name(KConventionOf(s.settings))},
        {"k_follows_units", !s.settings.kConvention.has_value()},
        {"exponents",
         {{"diameter", s.settings.exponents.diameter},
          {"thickness", s.settings.exponents.thickness},
          {"weight", s.settings.exponents.weight},
          {"obliquity", s.settings.exponents.obliquity}}},
    };

    json rows = json::object();
    for (const Quantity q : kAllQuantities) {
        const SolveRow& row = s.solve.rows[Index(q)];
        rows[std::string(Info(q).name)] = {{"text", row.text}, {"unit", Info(row.unit).symbol}};
    }
    json solve = {
        {"unknown", Info(s.solve.unknown).name}, {"check", s.solve.check}, {"rows", rows}};

    json vary = json::array();
    for (const SweepAxis& axis : s.sweep.vary)
        vary.push_back({{"quantity", Info(axis.quantity).name}, {"values", axis.values}});
    json sweep = {{"unknown", Info(s.sweep.unknown).name},
                  {"values", ByQuantity(s.sweep.values)},
                  {"vary", vary},
                  {"wide", s.sweep.wide},
                  {"paired", s.sweep.paired}};

    json shells = json::array();
    for (const Shell& shell : s.compare.shells)
        shells.push_back({{"name", shell.name},
                          {"diameter", shell.diameter},
                          {"weight", shell.weight},
                          {"kfactor", shell.kfactor}});
    json compare = {
        {"common",
         {{"diameter", s.compare.diameter},
          {"weight", s.compare.weight},
          {"kfactor", s.compare.kfactor}}},
        {"varied", Info(s.compare.varied).name},
        {"fixed", s.compare.fixed},
        {"values", s.compare.values},
        {"shells", shells},
    };

    json fit = {{"csv", s.fit.csv},
                {"column_units", Name(s.fit.columnUnits)},
                {"free",
                 {{"diameter", s.fit.freeDiameter},
                  {"thickness", s.fit.freeThickness},
                  {"weight", s.fit.freeWeight}}}};

    json root = json::object();
    root["format"] = kStudyFormat;
    root["version"] = kStudyVersion;
    root["tab"] = s.currentTab;
    root["settings"] = settings;
    root["solve"] = solve;
    root["sweep"] = sweep;
    root["compare"] = compare;
    root["fit"] = fit;
    if (s.range != RangeSection{}) root["range"] = ToJson(s.range);
    return root;
}

Study FromJson(const json& root) {
    if (!root.is_object())
        Fail("the file", "expected a JSON object, got " + std::string(TypeName(root)));
    const auto format = root.find("format");
    if (format == root.end() || *format != kStudyFormat)
        Fail("format",
             "this is not a DeMarre study (no \"format\": \"" + std::string(kStudyFormat) + "\")");
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer())
        Fail("version", "missing, or not a whole number");
    // A version beyond 2^63 is unsigned to the JSON reader; as int64 it would wrap.
    const bool newer = version->is_number_unsigned() ? version->get<std::uint64_t>() > kStudyVersion
                                                     : version->get<std::int64_t>() > kStudyVersion;
    if (newer)
        Fail("version", "the file is version " + version->dump() +
                            ", newer than this program reads (" + std::to_string(kStudyVersion) +
                            "); open it with a newer DeMarre");
    if (version->get<std::int64_t>() < 1) Fail("version", "must be at least 1");

    Study s;
    if (const json* settings = Section(root, "settings", "")) {
        Read(*settings, "units", "settings", s.settings.units);
        ReadKConvention(*settings, s.settings);
        if (const json* e = Section(*settings, "exponents", "settings.")) {
            Read(*e, "diameter", "settings.exponents", s.settings.exponents.diameter);
            Read(*e, "thickness", "settings.exponents", s.settings.exponents.thickness);
            Read(*e, "weight", "settings.exponents", s.settings.exponents.weight);
            Read(*e, "obliquity", "settings.exponents", s.settings.exponents.obliquity);
        }
    }

    if (const json* solve = Section(root, "solve", "")) {
        Read(*solve, "unknown", "solve", s.solve.unknown);
        Read(*solve, "check", "solve", s.solve.check);
        if (const json* rows = Section(*solve, "rows", "solve.")) {
            for (const Quantity q : kAllQuantities) {
                const std::string name(Info(q).name);
                const json* row = Section(*rows, name.c_str(), "solve.rows.");
                if (!row) continue;
                const std::string where = "solve.rows." + name;
                SolveRow& out = s.solve.rows[Index(q)];
                Read(*row, "text", where, out.text);
                std::string symbol(Info(out.unit).symbol);
                Read(*row, "unit", where, symbol);
                const Kind kind = Info(q).kind;
                if (kind == Kind::factor) {
                    if (!symbol.empty()) Fail(where + ".unit", "the K factor takes no unit");
                    continue;
                }
                const auto unit = UnitBySymbol(symbol);
                if (!unit || Info(*unit).kind != kind)
                    Fail(where + ".unit", "'" + symbol + "' is not a unit of " + name);
                out.unit = *unit;
            }
        }
    }

    if (const json* sweep = Section(root, "sweep", "")) {
        Read(*sweep, "unknown", "sweep", s.sweep.unknown);
        Read(*sweep, "wide", "sweep", s.sweep.wide);
        Read(*sweep, "paired", "sweep", s.sweep.paired);
        ReadByQuantity(*sweep, "values", "sweep", s.sweep.values);
        if (const json* vary = Array(*sweep, "vary", "sweep")) {
            if (vary->empty() || vary->size() > 2)
                Fail("sweep.vary", "expected one or two quantities");
            s.sweep.vary.clear();
            for (std::size_t i = 0; i < vary->size(); ++i) {
                const std::string where = "sweep.vary[" + std::to_string(i) + "]";
                const json& axis = Element(*vary, i, "sweep.vary");
                SweepAxis out;
                Read(axis, "quantity", where, out.quantity);
                Read(axis, "values", where, out.values);
                s.sweep.vary.push_back(out);
            }
        }
    }

    if (const json* compare = Section(root, "compare", "")) {
        if (const json* common = Section(*compare, "common", "compare.")) {
            Read(*common, "diameter", "compare.common", s.compare.diameter);
            Read(*common, "weight", "compare.common", s.compare.weight);
            Read(*common, "kfactor", "compare.common", s.compare.kfactor);
        }
        Read(*compare, "varied", "compare", s.compare.varied);
        if (s.compare.varied != Quantity::strike && s.compare.varied != Quantity::angle)
            Fail("compare.varied", "must be strike or angle");
        Read(*compare, "fixed", "compare", s.compare.fixed);
        Read(*compare, "values", "compare", s.compare.values);
        if (const json* shells = Array(*compare, "shells", "compare")) {
            s.compare.shells.clear();
            for (std::size_t i = 0; i < shells->size(); ++i) {
                const std::string where = "compare.shells[" + std::to_string(i) + "]";
                const json& shell = Element(*shells, i, "compare.shells");
                Shell out;
                Read(shell, "name", where, out.name);
                Read(shell, "diameter", where, out.diameter);
                Read(shell, "weight", where, out.weight);
                Read(shell, "kfactor", where, out.kfactor);
                s.compare.shells.push_back(out);
            }
        }
    }

    s.fit.columnUnits = s.settings.units;
    if (const json* fit = Section(root, "fit", "")) {
        Read(*fit, "csv", "fit", s.fit.csv);
        Read(*fit, "column_units", "fit", s.fit.columnUnits);
        if (const json* free = Section(*fit, "free", "fit.")) {
            Read(*free, "diameter", "fit.free", s.fit.freeDiameter);
            Read(*free, "thickness", "fit.free", s.fit.freeThickness);
            Read(*free, "weight", "fit.free", s.fit.freeWeight);
        }
    }

    if (const json* range = Section(root, "range", "")) ReadRange(*range, s.range);
    if (const auto tab = root.find("tab"); tab != root.end()) {
        if (!tab->is_number_integer() || tab->get<std::int64_t>() < 0 ||
            tab->get<std::int64_t>() >= kStudyTabs)
            Fail("tab", "expected a whole number from 0 to " + std::to_string(kStudyTabs - 1));
        s.currentTab = static_cast<int>(tab->get<std::int64_t>());
    }
    return s;
}

}  // namespace

std::string WriteStudy(const Study& study) { return ToJson(study).dump(2) + "\n"; }

std::optional<Study> ReadStudy(std::string_view text, std::string& error) {
    try {
        return FromJson(json::parse(text));
    } catch (const StudyError& e) {
        error = e.message;
    } catch (const json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 1: ..."
        std::string what = e.what();
        if (const auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
        error = "not valid JSON: " + what;
    } catch (const json::exception& e) {
        error = std::string("not a readable study: ") + e.what();
    }
    return std::nullopt;
}

std::optional<Settings> ReadSettings(const SettingsSection& section, std::string& error) {
    SettingsText text;
    text.units = Name(section.units);
    if (section.kConvention) text.kUnits = Name(*section.kConvention);
    text.exponents = section.exponents;
    return ReadSettings(text, error);
}

}  // namespace demarre::engine
