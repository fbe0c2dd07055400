/*
 * Checks how settings typed as text become Settings, and which single message comes back when they
 * cannot. Each case starts from a default SettingsText, changes a few fields and expects either
 * the parsed settings or the exact error. When several inputs are bad, the first in a fixed order
 * is reported: units before exponents, and exponents in the relation's order. Splitting a combined
 * exponent argument is tested apart, because it only cuts the text and leaves the reading of
 * numbers to the later step.
 */
#include "engine/core/settings_text.h"

#include <gtest/gtest.h>

#include <functional>

namespace demarre::engine {
namespace {

struct SettingsCase {
    const char* name;
    // Edits a fresh default text, so a case states only what differs from the classic settings.
    std::function<void(SettingsText&)> change;
    // Either the settings read, or the one message naming the bad input.
    std::optional<Settings> settings;
    // Compared only when no settings are expected.
    const char* error = "";
};

// Left out, the exponents are the classic defaults, so most cases need only name the two unit
// systems.
Settings With(UnitSystem units, UnitSystem k, Exponents exponents = {}) {
    return {units, k, exponents};
}

TEST(ReadSettings, ReadsEachInputOrNamesTheBadOne) {
    const auto m = UnitSystem::metric, i = UnitSystem::imperial;
    const SettingsCase cases[] = {
        {"classic by default", [](SettingsText&) {}, With(m, m)},
        {"K follows the units", [](SettingsText& t) { t.units = "imperial"; }, With(i, i)},
        {"K set apart",
         [](SettingsText& t) {
             t.units = "imperial";
             // An explicit K convention overrides the one that would follow from the units.
             t.kUnits = "metric";
         },
         With(i, m)},
        {"exponents as typed",
         [](SettingsText& t) {
             // Signs, a missing leading zero and powers of ten are all accepted: 1.5e-1 reads as
             // 0.15 and +.5 as 0.5.
             t.exponents = {"0.8", "1.5e-1", "+.5", "2"};
         },
         With(m, m, {0.8, 0.15, 0.5, 2})},
        {"unknown units named as the caller calls them",
         [](SettingsText& t) {
             t.units = "cubits";
             // The caller supplies the name used in the message, so a command-line option can be
             // reported as the user typed it.
             t.unitsName = "--units";
         },
         std::nullopt, "--units must be metric or imperial, not 'cubits'"},
        {"unit systems are lower case", [](SettingsText& t) { t.kUnits = "Metric"; }, std::nullopt,
         "k_units must be metric or imperial, not 'Metric'"},
        {"an empty K convention is no convention", [](SettingsText& t) { t.kUnits = ""; },
         std::nullopt, "k_units must be metric or imperial, not ''"},
        {"not a number", [](SettingsText& t) { t.exponents.weight = "half"; }, std::nullopt,
         "the weight exponent: 'half' is not a number"},
        {"a decimal comma is not a number", [](SettingsText& t) { t.exponents.thickness = "0,7"; },
         std::nullopt, "the thickness exponent: '0,7' is not a number"},
        {"zero", [](SettingsText& t) { t.exponents.thickness = "0"; }, std::nullopt,
         "the thickness exponent must be positive and finite (got 0)"},
        {"negative", [](SettingsText& t) { t.exponents.diameter = "-1"; }, std::nullopt,
         "the diameter exponent must be positive and finite (got -1)"},
        {"too large for a double", [](SettingsText& t) { t.exponents.obliquity = "1e400"; },
         std::nullopt, "the obliquity exponent must be positive and finite (got inf)"},
        {"the units before the exponents",
         [](SettingsText& t) {
             t.units = "si";
             // The exponent is unreadable as well, but only the units may be named.
             t.exponents.diameter = "x";
         },
         std::nullopt, "units must be metric or imperial, not 'si'"},
        {"the exponents in the relation's order",
         [](SettingsText& t) {
             t.exponents.obliquity = "0";
             // Obliquity is bad too, yet it comes last in the order, so the thickness is reported.
             t.exponents.thickness = "x";
         },
         std::nullopt, "the thickness exponent: 'x' is not a number"},
    };
    for (const SettingsCase& c : cases) {
        SettingsText text;
        c.change(text);
        std::string error;
        const auto settings = ReadSettings(text, error);
        if (!c.settings) {
            EXPECT_FALSE(settings) << c.name;
            EXPECT_EQ(error, c.error) << c.name;
            // There are no settings to compare in a failing case, and the lines below would read
            // an empty optional.
            continue;
        }
        ASSERT_TRUE(settings) << c.name << ": " << error;
        EXPECT_EQ(settings->units, c.settings->units) << c.name;
        EXPECT_EQ(settings->kConvention, c.settings->kConvention) << c.name;
        // Exact equality holds because the typed decimal and the literal in the case must both
        // give the same double.
        EXPECT_EQ(settings->exponents.diameter, c.settings->exponents.diameter) << c.name;
        EXPECT_EQ(settings->exponents.thickness, c.settings->exponents.thickness) << c.name;
        EXPECT_EQ(settings->exponents.weight, c.settings->exponents.weight) << c.name;
        EXPECT_EQ(settings->exponents.obliquity, c.settings->exponents.obliquity) << c.name;
    }
}

TEST(SplitExponents, TakesExactlyThreeParts) {
    // The argument carries only D, B and M, so the obliquity text comes out as 1 and a fourth
    // number is refused.
    const std::pair<const char*, std::optional<ExponentTexts>> cases[] = {
        {"0.8,0.6,0.55", ExponentTexts{"0.8", "0.6", "0.55", "1"}},
        // The parts are read later, each named: an empty one is a bad weight.
        {"0.8,0.6,", ExponentTexts{"0.8", "0.6", "", "1"}},
        {"0.8,0.6", std::nullopt},
        {"0.8,0.6,0.5,1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, parts] : cases) {
        ExponentTexts out;
        std::string error;
        // The return value alone tells success; the parts are looked at only when it is true, the
        // error only when it is false.
        EXPECT_EQ(SplitExponents("--exponents", text, out, error), parts.has_value()) << text;
        if (parts) {
            EXPECT_EQ(out, *parts) << text;
        } else {
            EXPECT_EQ(error,
                      "--exponents takes three numbers D,B,M, not '" + std::string(text) + "'");
        }
    }
}

}  // namespace
}  // namespace demarre::engine
