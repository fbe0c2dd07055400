#pragma once
// The general settings read from text: the unit system, K's convention and
// the exponents. One reader for every front end, so that a fault reads the
// same from the command line, a study file and Python; the caller says what
// it calls each input ("--units", "k_units").
//
//   "imperial", "metric", "0.75", "0.7", "0.5", "1" --(ReadSettings)--> Settings
//   "0.75,0.7,0.5" --(SplitExponents)--> the three texts

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/relation.h"
#include "engine/core/units.h"

namespace demarre::engine {

// The exponents as typed; each starts as its classic value.
struct ExponentTexts {
    std::string diameter = "0.75";
    std::string thickness = "0.7";
    std::string weight = "0.5";
    std::string obliquity = "1";
    bool operator==(const ExponentTexts&) const = default;
};

struct SettingsText {
    std::string units = "metric";
    std::optional<std::string> kUnits;  // K's convention set apart; absent: as the units
    ExponentTexts exponents;
    // The names of the two unit systems in messages.
    std::string_view unitsName = "units";
    std::string_view kUnitsName = "k_units";
};

// "metric" or "imperial"; otherwise nothing, and `error` says
// UnitSystemFault(name, text).
std::optional<UnitSystem> ReadUnitSystem(std::string_view name, std::string_view text,
                                         std::string& error);
// "NAME must be metric or imperial, not 'TEXT'": a unit system's name that is
// neither, wherever it is read (a cell, a study file, an option).
std::string UnitSystemFault(std::string_view name, std::string_view text);

// One exponent (`which` is diameter, thickness, weight or obliquity): a
// positive, finite number. Otherwise nothing, and `error` says
// "the WHICH exponent: 'TEXT' is not a number" or, as CheckExponents says it,
// "the WHICH exponent must be positive and finite (got VALUE)".
std::optional<double> ReadExponent(std::string_view which, std::string_view text,
                                   std::string& error);

// "D,B,M" into the diameter, thickness and weight texts of `out`; false when
// it is not three parts, with `error` saying "NAME takes three numbers D,B,M,
// not 'TEXT'". The parts are read by ReadSettings.
bool SplitExponents(std::string_view name, std::string_view text, ExponentTexts& out,
                    std::string& error);

// The settings `text` asks for; nothing, with `error` naming the first bad
// input (units, then K's units, then the exponents in the relation's order).
std::optional<Settings> ReadSettings(const SettingsText& text, std::string& error);

}  // namespace demarre::engine
