#include "engine/study/unit_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/study/range_study.h"
#include "engine/study/study.h"

namespace demarre::engine {
namespace {

TEST(UnitSwitch, ConvertsAtFullPrecisionAndComesBackToTheTypedText) {
    struct Case {
        const char* text;
        Kind kind;
        Unit from, to;
        const char* converted;  // nullptr: any text that converts back exactly
    };
    const Case cases[] = {
        {"57", Kind::length, Unit::millimetre, Unit::inch, nullptr},
        {"273.283966985694", Kind::length, Unit::millimetre, Unit::inch, nullptr},
        {"3.14", Kind::mass, Unit::kilogram, Unit::pound, nullptr},
        {"800", Kind::speed, Unit::metre_per_second, Unit::foot_per_second, nullptr},
        {"1e-300", Kind::speed, Unit::metre_per_second, Unit::foot_per_second, nullptr},
        {"25.4", Kind::length, Unit::millimetre, Unit::inch, "1"},  // not 0.9999999999999999
        {"1000", Kind::speed, Unit::foot_per_second, Unit::metre_per_second, "304.8"},
        {"16 in", Kind::length, Unit::millimetre, Unit::inch, "16"},  // its own unit is read
        {"12a", Kind::length, Unit::millimetre, Unit::inch, "12a"},   // kept as typed
        {"", Kind::length, Unit::millimetre, Unit::inch, ""},
    };
    for (const Case& c : cases) {
        UnitSwitch convert;
        const std::string there = convert.Value(c.text, c.kind, c.from, c.to);
        if (c.converted) {
            EXPECT_EQ(there, c.converted) << c.text;
        }
        // Converted back, the same text as typed...
        EXPECT_EQ(convert.Value(there, c.kind, c.to, c.from), c.text) << c.text;
        // ...and, with nothing remembered, the same number (which twelve
        // digits would not give: 273.283966985694 came back 273.283966984).
        std::string error;
        const auto typed = ParseMeasure(c.text, c.kind, c.from, error);
        if (!typed) continue;
        UnitSwitch fresh;
        const auto back =
            ParseMeasure(fresh.Value(there, c.kind, c.to, typed->unit), c.kind, typed->unit, error);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(back->number, typed->number) << c.text << " -> " << there;
    }

    // A value typed anew after a switch converts by its number.
    UnitSwitch convert;
    const std::string inches = convert.Value("57", Kind::length, Unit::millimetre, Unit::inch);
    EXPECT_EQ(convert.Value("2.5", Kind::length, Unit::inch, Unit::millimetre), "63.5");
    // So does the same text converted to another unit than it came from.
    EXPECT_EQ(convert.Value(inches, Kind::length, Unit::inch, Unit::centimetre), "5.7");
}

TEST(UnitSwitch, ConvertsEveryValueOfARangeOrAList) {
    UnitSwitch convert;
    const std::string range =
        convert.Axis("500:1000:50", Kind::speed, Unit::metre_per_second, Unit::foot_per_second);
    EXPECT_EQ(range, "1640.4199475065616:3280.839895013123:164.04199475065616");
    EXPECT_EQ(convert.Axis(range, Kind::speed, Unit::foot_per_second, Unit::metre_per_second),
              "500:1000:50");
    EXPECT_EQ(convert.Axis("57,75 mm,3in", Kind::length, Unit::millimetre, Unit::inch),
              "2.2440944881889764,2.952755905511811,3");
    EXPECT_EQ(convert.Axis("0,30,45", Kind::angle, Unit::degree, Unit::degree), "0,30,45");
    // A half-typed range keeps what cannot be read.
    EXPECT_EQ(convert.Axis("25.4:x:", Kind::length, Unit::millimetre, Unit::inch), "1:x:");
}

// Each tab's answers as physical numbers (SI), to compare across systems.
struct Answers {
    double solved = 0;                             // the Solve tab's, in SI
    std::vector<std::pair<double, double>> sweep;  // (x, y) in SI
    std::vector<double> compareX, compareY;        // in SI
};

double Si(double value, Unit unit) { return static_cast<double>(value * Info(unit).inBase); }

Answers AnswersOf(const Study& s) {
    Answers a;
    const SolveView solve = EvaluateSolve(s.solve, s.settings);
    EXPECT_TRUE(solve.solved) << solve.result;
    a.solved = Si(solve.answer, s.solve.rows[Index(s.solve.unknown)].unit);
    const SweepTable sweep = EvaluateSweep(s.sweep, s.settings, 10000);
    EXPECT_EQ(sweep.error, "");
    for (const auto& line : sweep.lines)
        for (const auto& [x, y] : line)
            a.sweep.emplace_back(Si(x, sweep.xUnit), Si(y, sweep.yUnit));
    const CompareTable compare = EvaluateCompare(s.compare, s.settings);
    EXPECT_EQ(compare.error, "");
    for (std::size_t i = 0; i < compare.points.size(); ++i) {
        a.compareX.push_back(Si(compare.points[i], compare.variedUnit));
        for (const double t : compare.thickness[i])
            a.compareY.push_back(Si(t, compare.thicknessUnit));
    }
    return a;
}

void ExpectSame(const Answers& a, const Answers& b, const char* where) {
    const auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-12 * std::fabs(x); };
    EXPECT_TRUE(near(a.solved, b.solved)) << where << ": " << a.solved << " vs " << b.solved;
    ASSERT_EQ(a.sweep.size(), b.sweep.size()) << where;
    for (std::size_t i = 0; i < a.sweep.size(); ++i) {
        EXPECT_TRUE(near(a.sweep[i].first, b.sweep[i].first)) << where << " sweep x " << i;
        EXPECT_TRUE(near(a.sweep[i].second, b.sweep[i].second)) << where << " sweep y " << i;
    }
    ASSERT_EQ(a.compareX.size(), b.compareX.size()) << where;
    ASSERT_EQ(a.compareY.size(), b.compareY.size()) << where;
    for (std::size_t i = 0; i < a.compareX.size(); ++i)
        EXPECT_TRUE(near(a.compareX[i], b.compareX[i])) << where << " compare x " << i;
    for (std::size_t i = 0; i < a.compareY.size(); ++i)
        EXPECT_TRUE(near(a.compareY[i], b.compareY[i])) << where << " compare y " << i;
}

TEST(UnitSwitch, AKThatFollowsTheUnitsTakesTheNewConventionAndOneSetApartStays) {
    Study s;
    s.solve.unknown = Quantity::thickness;
    s.solve.rows[Index(Quantity::strike)].text = "800";
    s.sweep.unknown = Quantity::strike;
    // K varied along the lines: the chart's x and y are physical values.
    s.sweep.vary = {{Quantity::thickness, "50,100"}, {Quantity::kfactor, "2000:3000:500"}};
    s.compare.shells.push_back({"own K", "", "", "2200"});
    UnitSwitch convert;
    const Study imperial = convert.Switch(s, UnitSystem::imperial);
    // About 0.6678225 per metric K with the classic exponents.
    const auto near = [](const std::string& text, double expected) {
        const auto number = ParseNumber(text);
        return number && std::fabs(static_cast<double>(*number) / expected - 1) < 1e-6;
    };
    EXPECT_TRUE(near(imperial.solve.rows[Index(Quantity::kfactor)].text, 1602.774));
    const std::string& range = imperial.sweep.vary[1].values;
    ASSERT_EQ(std::count(range.begin(), range.end(), ':'), 2) << range;
    EXPECT_TRUE(near(range.substr(0, range.find(':')), 1335.645)) << range;
    EXPECT_TRUE(near(range.substr(range.rfind(':') + 1), 333.91125)) << range;
    EXPECT_TRUE(near(imperial.compare.kfactor, 1602.774));
    EXPECT_TRUE(near(imperial.compare.shells.back().kfactor, 1469.2095));
    ExpectSame(AnswersOf(s), AnswersOf(imperial), "K follows");
    EXPECT_EQ(convert.Switch(imperial, UnitSystem::metric), s);

    // Other exponents, another factor: the same strike all the same.
    Study other = s;
    other.settings.exponents = {"0.8", "0.6", "0.55", "1.2"};
    UnitSwitch fresh;
    ExpectSame(AnswersOf(other), AnswersOf(fresh.Switch(other, UnitSystem::imperial)),
               "other exponents");

    // Set apart, K means the same under any units.
    Study apart = s;
    apart.settings.kConvention = UnitSystem::metric;
    const Study switched = UnitSwitch().Switch(apart, UnitSystem::imperial);
    EXPECT_EQ(switched.solve.rows[Index(Quantity::kfactor)].text, "2400");
    EXPECT_EQ(switched.sweep.vary[1].values, "2000:3000:500");
    ExpectSame(AnswersOf(apart), AnswersOf(switched), "K set apart");
}

TEST(UnitSwitch, EveryTabAnswersTheSamePhysicalNumbersInEitherSystem) {
    Study metric;
    metric.compare.shells.push_back({"57 mm AP", "57", "3.14", ""});
    metric.compare.shells.push_back({"3 in", "3 in", "15 lb", "2300"});
    metric.solve.unknown = Quantity::thickness;
    metric.solve.rows[Index(Quantity::strike)].text = "800";
    Study angles = metric;  // the compare tab varying the angle at a fixed strike
    angles.compare.varied = Quantity::angle;
    angles.compare.fixed = "800";
    angles.compare.values = "0:60:5";
    angles.sweep.vary = {{Quantity::diameter, "50:100:10"}, {Quantity::weight, "3,6.8"}};

    for (const Study& start : {metric, angles}) {
        UnitSwitch convert;
        const Study imperial = convert.Switch(start, UnitSystem::imperial);
        EXPECT_EQ(imperial.settings.units, UnitSystem::imperial);
        EXPECT_EQ(imperial.fit.columnUnits, start.fit.columnUnits);  // a fact about the file
        ExpectSame(AnswersOf(start), AnswersOf(imperial), "to imperial");
        const Study back = convert.Switch(imperial, UnitSystem::metric);
        EXPECT_EQ(back, start);  // every field as typed
        ExpectSame(AnswersOf(start), AnswersOf(back), "back to metric");
    }

    // Starting imperial works the same way.
    UnitSwitch convert;
    Study imperial = convert.Switch(metric, UnitSystem::imperial);
    UnitSwitch fresh;  // nothing remembered: the numbers alone carry it
    ExpectSame(AnswersOf(imperial), AnswersOf(fresh.Switch(imperial, UnitSystem::metric)),
               "from imperial");
}

// A gun against a belt and a deck whose exponents differ, under one K: the
// table's plates and the zone are the same in either system, and the ranges
// keep their own unit.
TEST(UnitSwitch, TheRangeSectionGivesTheSameTableAndZone) {
    Study metric;
    RangeSection& r = metric.range;
    r.diameter = "406", r.weight = "1225", r.muzzle = "762", r.drag = "1938";
    r.rangeUnits = "km", r.ranges = "10:30:10", r.kfactor = "2400";
    r.deckExponents = "0.75,0.8,0.5", r.belt = "300", r.deck = "150";
    UnitSwitch convert;
    const Study imperial = convert.Switch(metric, UnitSystem::imperial);
    EXPECT_EQ(imperial.range.ranges, "10:30:10");
    EXPECT_NE(imperial.range.belt, r.belt);  // in inches now
    const auto answers = [](const Study& s) {
        const auto request = RangeRequestOf(s.range, s.settings, "");
        return std::pair(ballistics::MakeRangeTable(request), ballistics::MakeZone(request));
    };
    const auto [table, zone] = answers(metric);
    const auto [inImperial, zoneInImperial] = answers(imperial);
    ASSERT_FALSE(table.fault || inImperial.fault || zone.fault || zoneInImperial.fault);
    ASSERT_EQ(table.rows.size(), 3u);
    for (std::size_t i = 0; i < table.rows.size(); ++i)
        for (const std::size_t plate : {5u, 6u})  // belt_mm, deck_mm against belt_in, deck_in
            EXPECT_NEAR(inImperial.rows[i][plate] * 25.4 / table.rows[i][plate], 1, 1e-12)
                << "row " << i << ", column " << plate;
    EXPECT_EQ(zoneInImperial.verdict, zone.verdict);
    // A limit is closed in only to the trajectory's own noise, about a
    // millimetre, and the two systems' inputs differ in their last bits.
    EXPECT_NEAR(zoneInImperial.outer, zone.outer, 1e-7 * zone.outer);
}

}  // namespace
}  // namespace demarre::engine
