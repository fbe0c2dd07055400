// What the engine tells a reader besides the answer: K's convention, why
// there is no angle, a check of all six values, and the working rearranged.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/check.h"
#include "engine/core/k_convention.h"
#include "engine/core/relation.h"

namespace demarre::engine {
namespace {

Measure M(double number, Unit unit) { return {number, unit}; }

// The classic shot: 57 mm, 3.14 kg, 0°, 114 mm, K 2400, 973.836 m/s.
Problem Shot() {
    Problem p;
    // The positions are those Index gives the quantities: diameter, weight, angle, thickness, K,
    // strike. Swapping two entries would hand a value to the wrong quantity. All six are filled,
    // as the checks want them; a test that solves first resets the quantity it asks for.
    p.given = {M(57, Unit::millimetre), M(3.14, Unit::kilogram),
               M(0, Unit::degree),      M(114, Unit::millimetre),
               M(2400, Unit::none),     M(973.836291959284, Unit::metre_per_second)};
    return p;
}

TEST(KConvention, FollowsTheUnitsUnlessSetApart) {
    // With one argument the K convention follows the units; a second argument wins over them, in
    // either direction.
    EXPECT_EQ(KConventionFor(UnitSystem::imperial), UnitSystem::imperial);
    EXPECT_EQ(KConventionFor(UnitSystem::imperial, UnitSystem::metric), UnitSystem::metric);
    EXPECT_EQ(KConventionFor(UnitSystem::metric, UnitSystem::imperial), UnitSystem::imperial);
    EXPECT_EQ(KFactorColumn(UnitSystem::metric), "kfactor_metric");
    EXPECT_EQ(KConventionLabel(UnitSystem::imperial), "imperial K: in, lb, ft/s");
}

TEST(KConvention, ConversionKeepsTheAnswer) {
    // The factor is the one that makes both conventions give the same strike.
    for (const Exponents e : {Exponents{}, Exponents{0.8, 0.65, 0.55, 1.5}}) {
        Settings metric, imperial;
        metric.exponents = imperial.exponents = e;
        // Both settings keep metric units, so both strikes come out in m/s and can be divided;
        // only the reading of K differs.
        imperial.kConvention = UnitSystem::imperial;
        // The factor depends on the exponents, since each unit ratio enters the relation raised to
        // its quantity's power. With the classic ones it is about 0.6678225, so a K of 2400
        // becomes 1602.774.
        const long double factor = KConversionFactor(UnitSystem::metric, UnitSystem::imperial, e);
        Problem p = Shot();
        p.given[Index(Quantity::strike)].reset();
        const double strikeMetric = Solve(p, metric).result.value;
        p.given[Index(Quantity::kfactor)] = M(static_cast<double>(2400 * factor), Unit::none);
        EXPECT_NEAR(Solve(p, imperial).result.value / strikeMetric, 1, 1e-15);
        EXPECT_NEAR(static_cast<double>(
                        factor * KConversionFactor(UnitSystem::imperial, UnitSystem::metric, e)),
                    1, 1e-15);
    }
    const auto range = PlausibleKRange(UnitSystem::imperial, Exponents{});
    ASSERT_TRUE(range);
    // The classic limits times the factor: 2000 × 0.6678225 = 1335.645 and 3000 × 0.6678225 =
    // 2003.4675.
    EXPECT_NEAR(range->min, 1335.645, 1e-3);
    EXPECT_NEAR(range->max, 2003.4675, 1e-3);
    // A K has meaning only together with its exponents, so with a diameter exponent of 0.8 there
    // is no range to quote, even for a metric K.
    EXPECT_FALSE(PlausibleKRange(UnitSystem::metric, Exponents{0.8, 0.7, 0.5, 1}));
}

TEST(Solve, NoAngleSaysWhatTheShotDoesAtZero) {
    Problem p = Shot();
    p.given[Index(Quantity::angle)].reset();
    // At 900 m/s the relation asks for cos θ = 973.836 / 900 = 1.082, which no angle has.
    p.given[Index(Quantity::strike)] = M(900, Unit::metre_per_second);
    const Solution s = Solve(p, Settings{});
    ASSERT_EQ(s.result.status, Status::no_angle);
    ASSERT_TRUE(s.noAngle);
    // At 0° the strike that just perforates 114 mm is the classic 973.836 m/s.
    EXPECT_NEAR(s.noAngle->strikeNeeded, 973.836291959284, 1e-9);
    // Thickness goes with the strike to the power 1/0.7: 114 × (900 / 973.836)^(1/0.7) = 101.856
    // mm.
    EXPECT_LT(s.noAngle->thicknessAtZero, 114);
    EXPECT_EQ(NoAngleExplanation(*s.noAngle),
              "at 0° the shot perforates 101.856 mm; 114 mm needs a strike of 973.836 m/s");

    Settings imperial;
    imperial.units = imperial.kConvention = UnitSystem::imperial;
    // The same shot's K in the imperial convention. The given measures stay metric, so the
    // settings alone turn the explanation to inches and ft/s: 101.856 / 25.4 = 4.01.
    p.given[Index(Quantity::kfactor)] = M(1602.77, Unit::none);
    const Solution i = Solve(p, imperial);
    ASSERT_TRUE(i.noAngle);
    EXPECT_EQ(i.noAngle->strikeUnit, Unit::foot_per_second);
    // A find that returns 0 means the text begins this way; the velocity after it is left open.
    EXPECT_EQ(
        NoAngleExplanation(*i.noAngle, 3).find("at 0° the shot perforates 4.01 in; 4.49 in needs"),
        0u)
        << NoAngleExplanation(*i.noAngle, 3);
}

TEST(Check, BothSidesAndTheMargins) {
    const struct {
        const char* name;
        double strike;
        bool perforated;
    } cases[] = {{"exact", 973.836291959284, true}, {"faster", 1100, true}, {"slower", 900, false}};
    for (const auto& c : cases) {
        Problem p = Shot();
        p.given[Index(Quantity::strike)] = M(c.strike, Unit::metre_per_second);
        const CheckOutcome o = Check(p, Settings{});
        ASSERT_TRUE(o.Ok()) << c.name;
        EXPECT_EQ(o.perforated, c.perforated) << c.name;
        // The needed strike comes from the other five values, so it is the same in all three
        // cases.
        EXPECT_NEAR(o.strikeNeeded, 973.836291959284, 1e-9) << c.name;
        // The margin is given minus needed, negative when the shot falls short: 900 gives -73.836
        // m/s, or -0.0758 as a relative difference.
        EXPECT_DOUBLE_EQ(o.strikeMargin, c.strike - o.strikeNeeded) << c.name;
        EXPECT_NEAR(o.relativeDifference, (c.strike - 973.836291959284) / 973.836291959284, 1e-14)
            << c.name;
        // The margins agree in sign: more velocity than needed perforates more plate than given.
        EXPECT_EQ(o.thicknessMargin >= -1e-9, c.perforated) << c.name;
        EXPECT_EQ(o.strikeUnit, Unit::metre_per_second);
    }
    Problem p = Shot();
    p.given[Index(Quantity::strike)] = M(900, Unit::metre_per_second);
    const auto lines = CheckLines(Check(p, Settings{}), std::nullopt);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "strike given V = 900 m/s");
    EXPECT_EQ(lines[1], "strike needed K·d^D·b^B/(m^M·cos^A θ) = 973.836 m/s");
    // The shortfalls are printed without a sign: 114 - 101.8558 = 12.1442 mm and 973.8363 - 900 =
    // 73.8363 m/s.
    EXPECT_EQ(lines[3],
              "not perforated: 12.1442 mm of thickness too many, 73.8363 m/s of velocity short");

    // The weight's root stands in the divisor of the needed strike, so a zero must be refused by
    // name and not worked through.
    p.given[Index(Quantity::weight)] = M(0, Unit::kilogram);
    const CheckOutcome bad = Check(p, Settings{});
    EXPECT_FALSE(bad.Ok());
    EXPECT_EQ(bad.field, Quantity::weight);
    EXPECT_EQ(bad.error, "weight must be positive and finite (got 0 kg)");
}

TEST(Working, RearrangedForEachUnknownWithTheNumbersIn) {
    // Weight and thickness stay under their exponents on the left, so their last line has one more
    // step to undo: 1.772² = 3.14 kg. Lengths are worked in decimetres, which makes 114 mm come
    // out as 1.14 dm.
    const struct {
        Quantity unknown;
        const char* left;
        const char* last;
    } cases[] = {
        {Quantity::strike, "  V = K·d^0.75·b^0.7 / (√m·cos θ)", "    = 973.836 m/s"},
        {Quantity::weight, "  √m = K·d^0.75·b^0.7 / (V·cos θ)", "     = 1.772, so m = 3.14 kg"},
        {Quantity::thickness, "  b^0.7 = V·√m·cos θ / (K·d^0.75)",
         "        = 1.09606, so b = 1.14 dm"},
        {Quantity::kfactor, "  K = V·√m·cos θ / (d^0.75·b^0.7)", "    = 2400"},
    };
    for (const auto& c : cases) {
        Problem p = Shot();
        p.given[Index(c.unknown)].reset();
        const Solution s = Solve(p, Settings{});
        const auto lines = RearrangedLines(s, Settings{});
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], c.left);
        EXPECT_EQ(lines[2], c.last);
    }
    // An angle: degrees beside radians, cos θ alone when A = 1.
    Problem p = Shot();
    p.given[Index(Quantity::angle)].reset();
    // The strike has to exceed 973.836 m/s for an angle to exist; here cos θ = 973.836 / 1200 =
    // 0.81153.
    p.given[Index(Quantity::strike)] = M(1200, Unit::metre_per_second);
    const Solution s = Solve(p, Settings{});
    const auto lines = RearrangedLines(s, Settings{});
    EXPECT_EQ(lines[0], "  cos θ = K·d^0.75·b^0.7 / (V·√m)");
    EXPECT_EQ(lines[1], "        = 2400·0.57^0.75·1.14^0.7 / (1200·√3.14)");
    EXPECT_EQ(lines[2], "        = 0.81153, so θ = 35.7543° (0.62403 rad)") << lines[2];
    Settings curved;
    // With A = 1.5 the same quotient equals cos^1.5 θ, so the left side must show the exponent
    // that A = 1 lets it drop.
    curved.exponents.obliquity = 1.5;
    const auto bent = RearrangedLines(Solve(p, curved), curved);
    EXPECT_EQ(bent[0], "  cos^1.5 θ = K·d^0.75·b^0.7 / (V·√m)");
}

}  // namespace
}  // namespace demarre::engine
