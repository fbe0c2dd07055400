#include "engine/study/study_file.h"

#include <gtest/gtest.h>

namespace demarre::engine {
namespace {

Study Unusual() {
    Study s;
    s.settings.units = UnitSystem::imperial;
    s.settings.kConvention = UnitSystem::metric;
    s.settings.exponents.obliquity = "1.5";
    s.settings.exponents.weight = "0.5x";  // half-typed text is kept as it is
    s.solve.unknown = Quantity::angle;
    s.solve.check = true;
    s.solve.rows[Index(Quantity::diameter)] = {"16", Unit::inch};
    s.solve.rows[Index(Quantity::strike)] = {"2500 ft/s", Unit::foot_per_second};
    s.sweep.unknown = Quantity::kfactor;
    s.sweep.vary = {{Quantity::thickness, "10in,12in"}};
    s.sweep.paired = true;
    s.compare.varied = Quantity::angle;
    s.compare.fixed = "800 m/s";
    s.compare.shells = {{"a \"quoted\", name", "", "7", ""}, {"ünïcode", "3 in", "", "1800"}};
    s.fit = {"../data/points.csv", true, false, true};
    s.range.diameter = "16 in";
    s.range.drag = "1938";
    s.range.match = {"20000=11.5", "30000 yd=20"};
    s.range.high = true;
    s.range.rangeUnits = "yd";
    s.range.ranges = "10000:30000:10000";
    s.range.belt = "12";
    s.currentTab = 2;
    return s;
}

TEST(Study, SurvivesAWriteAndReadRoundTrip) {
    for (const Study& s : {Study{}, Unusual()}) {
        std::string error;
        const auto back = ReadStudy(WriteStudy(s), error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, s);
    }
}

// A study that never used the range section is saved as before it existed.
TEST(Study, TheRangeSectionIsWrittenOnlyWhenUsed) {
    EXPECT_EQ(WriteStudy(Study{}).find("\"range\""), std::string::npos);
    Study s;
    s.range.kfactor = "2400";
    EXPECT_NE(WriteStudy(s).find("\"range\": {"), std::string::npos);
}

TEST(Study, AFileLeavingSectionsOutTakesTheirDefaults) {
    std::string error;
    const auto s = ReadStudy(R"({"format": "demarre-scenario", "version": 1,
        "solve": {"unknown": "thickness", "rows": {"strike": {"text": "3000", "unit": "ft/s"}}},
        "something_later": [1, 2]})",
                             error);
    ASSERT_TRUE(s) << error;
    Study expected;
    expected.solve.unknown = Quantity::thickness;
    expected.solve.rows[Index(Quantity::strike)] = {"3000", Unit::foot_per_second};
    EXPECT_EQ(*s, expected);
}

TEST(Study, RefusesWhatItCannotReadAndSaysWhere) {
    const auto file = [](const std::string& body) {
        return R"({"format": "demarre-scenario", "version": 1)" + body + "}";
    };
    const std::pair<std::string, std::string> cases[] = {
        {"", "not valid JSON"},
        {"{\"format\": \"demarre-scenario\", ", "not valid JSON: parse error at line 1"},
        {"[1, 2]", "expected a JSON object, got array"},
        {R"({"version": 1})", "not a DeMarre study"},
        {R"({"format": "demarre-scenario"})", "version: missing"},
        {R"({"format": "demarre-scenario", "version": "1"})",
         "version: missing, or not a whole number"},
        {R"({"format": "demarre-scenario", "version": 2})",
         "version 2, newer than this program reads (1)"},
        {R"({"format": "demarre-scenario", "version": 0})", "version: must be at least 1"},
        {R"({"format": "demarre-scenario", "version": 18446744073709551615})",
         "version 18446744073709551615, newer than this program reads (1)"},
        {file(R"(, "settings": {"units": "furlongs"})"),
         "settings.units must be metric or imperial, not 'furlongs'"},
        {file(R"(, "settings": {"exponents": {"weight": 0.5}})"),
         "settings.exponents.weight: expected a string, got number"},
        {file(R"(, "solve": {"unknown": "speed"})"), "solve.unknown: 'speed' is not a quantity"},
        {file(R"(, "solve": {"rows": {"diameter": {"unit": "kg"}}})"),
         "solve.rows.diameter.unit: 'kg' is not a unit of diameter"},
        {file(R"(, "solve": {"rows": {"kfactor": {"unit": "mm"}}})"), "the K factor takes no unit"},
        {file(R"(, "solve": {"rows": []})"), "solve.rows: expected an object, got array"},
        {file(R"(, "sweep": {"vary": []})"), "sweep.vary: expected one or two quantities"},
        {file(R"(, "sweep": {"vary": [7]})"), "sweep.vary[0]: expected an object, got number"},
        {file(R"(, "compare": {"varied": "weight"})"), "compare.varied: must be strike or angle"},
        {file(R"(, "compare": {"shells": [{"name": null}]})"),
         "compare.shells[0].name: expected a string, got null"},
        {file(R"(, "fit": {"free": {"weight": "yes"}})"),
         "fit.free.weight: expected true or false"},
        {file(R"(, "tab": 9)"), "tab: expected a whole number from 0 to 4"},
        {file(R"(, "range": [])"), "range: expected an object, got array"},
        {file(R"(, "range": {"belt": 12})"), "range.belt: expected a string, got number"},
        {file(R"(, "range": {"match": ["1=2", 3]})"),
         "range.match[1]: expected a string, got number"},
        {file(R"(, "range": {"high": "no"})"), "range.high: expected true or false"},
        {file(
             R"(, "settings": {"units": "imperial", "k_convention": "metric", "k_follows_units": true})"),
         "settings.k_follows_units: true, but k_convention 'metric' is not the units 'imperial'"},
        {file(R"(, "settings": {"k_follows_units": 1})"),
         "settings.k_follows_units: expected true or false"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(ReadStudy(text, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << "\n  gave: " << error;
    }
}

TEST(Study, KFollowsTheUnitsUnlessSetApartAndAnOlderFileKeepsItsK) {
    struct Case {
        const char* settings;
        std::optional<UnitSystem> apart;  // as read
        UnitSystem inForce;               // the convention its K is read in
    };
    const Case cases[] = {
        {R"({"units": "imperial"})", std::nullopt, UnitSystem::imperial},
        {R"({"units": "imperial", "k_convention": "imperial", "k_follows_units": true})",
         std::nullopt, UnitSystem::imperial},
        {R"({"units": "metric", "k_convention": "imperial", "k_follows_units": false})",
         UnitSystem::imperial, UnitSystem::imperial},
        {R"({"units": "imperial", "k_follows_units": false})", UnitSystem::imperial,
         UnitSystem::imperial},
        // Files written before K could follow the units: a convention other
        // than the units' was set apart, and its K keeps its meaning.
        {R"({"units": "imperial", "k_convention": "metric"})", UnitSystem::metric,
         UnitSystem::metric},
        {R"({"units": "metric", "k_convention": "metric"})", std::nullopt, UnitSystem::metric},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto s =
            ReadStudy(std::string(R"({"format": "demarre-scenario", "version": 1, "settings": )") +
                          c.settings + "}",
                      error);
        ASSERT_TRUE(s) << c.settings << ": " << error;
        EXPECT_EQ(s->settings.kConvention, c.apart) << c.settings;
        const auto settings = ReadSettings(s->settings, error);
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->kConvention, c.inForce) << c.settings;
        // Written out, the convention in force stands for older readers.
        const std::string written = WriteStudy(*s);
        EXPECT_NE(written.find("\"k_convention\": \"" + std::string(Name(c.inForce)) + "\""),
                  std::string::npos);
    }
}

TEST(Study, SettingsReadTheExponentsAndNameABadOne) {
    SettingsSection section;
    std::string error;
    auto settings = ReadSettings(section, error);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->exponents.IsClassic());

    section.exponents.thickness = "0";
    EXPECT_FALSE(ReadSettings(section, error));
    EXPECT_EQ(error, "the thickness exponent must be positive and finite (got 0)");
}

}  // namespace
}  // namespace demarre::engine
