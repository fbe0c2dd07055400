/*
 * Checks the solver of the six-quantity perforation relation: leave one quantity unset, solve it
 * from the other five, and compare the answer with known shots, with the classic formulas or with
 * the value it started from. Problems carry their own units, while Settings choose the answer's
 * units, the convention of K and the exponents. Later tests cover the ways a solve can fail, from
 * bad input and a missing angle to numbers too large to hold, and the warnings that accompany an
 * extrapolated answer. The random tests use fixed seeds, and one of them repeats values on purpose
 * to exercise the powers the solver remembers between calls.
 */
#include "engine/core/relation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "solver/formulas.h"
#include "solver/working_state.h"

namespace demarre::engine {
namespace {

Measure M(double number, Unit unit) { return {number, unit}; }

// The classic shot: 57 mm, 3.14 kg, 0°, 114 mm, K 2400.
Problem ClassicShot() {
    Problem p;
    // The entries stand in Index order, and the empty last one makes the strike the unknown. A
    // test that asks for another quantity must fill in the strike and reset that quantity.
    p.given = {M(57, Unit::millimetre),  M(3.14, Unit::kilogram), M(0, Unit::degree),
               M(114, Unit::millimetre), M(2400, Unit::none),     std::nullopt};
    return p;
}

TEST(Solve, ClassicShotInBothConventions) {
    Settings metric;
    Solution s = Solve(ClassicShot(), metric);
    ASSERT_EQ(s.result.status, Status::solved);
    EXPECT_EQ(SixDigits(s.result.value), "973.836");
    EXPECT_EQ(s.unit, Unit::metre_per_second);
    EXPECT_TRUE(s.warnings.empty());

    // The imperial K of the same shot, and its ratio to the metric K.
    Problem p = ClassicShot();
    // The solved strike goes back in and K comes out, so both K values describe one physical shot.
    // The units stay metric; only the convention of K changes.
    p.given[Index(Quantity::strike)] = M(s.result.value, Unit::metre_per_second);
    p.given[Index(Quantity::kfactor)].reset();
    Settings imperialK;
    imperialK.kConvention = UnitSystem::imperial;
    const Solution k = Solve(p, imperialK);
    ASSERT_EQ(k.result.status, Status::solved);
    EXPECT_NEAR(k.result.value, 1602.774, 5e-4);
    // The ratio is held more tightly than the value above: 5e-8 of 2400 is 1.2e-4, against the
    // 5e-4 allowed there.
    EXPECT_NEAR(k.result.value / 2400, 0.6678225, 5e-8);
}

// Solving each quantity from the other five gives it back.
TEST(Solve, RoundTripsEveryQuantityInEverySetting) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 400; ++trial) {
        Settings settings;
        // Units and K convention cycle with different periods, so the first four trials already
        // cover all four pairs of them.
        settings.units = trial % 2 ? UnitSystem::imperial : UnitSystem::metric;
        settings.kConvention = trial % 3 ? UnitSystem::metric : UnitSystem::imperial;
        // The added constants keep every exponent at 0.3 or more, since an exponent must be
        // positive.
        if (trial % 4 == 3)
            settings.exponents = {0.5 + unit(random), 0.4 + unit(random), 0.3 + unit(random),
                                  0.5 + unit(random)};
        // A consistent point: pick five, solve the strike.
        Problem p;
        // A braced list evaluates its entries from left to right, which fixes which draw goes to
        // which quantity. Angles stop short of 80°, where the cosine is still about 0.17, well
        // clear of the 90° that input may not reach.
        p.given = {M(20 + 400 * unit(random), Unit::millimetre),
                   M(0.2 + 1200 * unit(random), Unit::kilogram),
                   M(80 * unit(random), Unit::degree),
                   M(10 + 500 * unit(random), Unit::millimetre),
                   M(1000 + 2000 * unit(random), Unit::none),
                   std::nullopt};
        const Solution strike = Solve(p, settings);
        ASSERT_EQ(strike.result.status, Status::solved);
        // The unit is taken from the solution because it follows the settings: ft/s in the
        // imperial trials, m/s in the others.
        p.given[Index(Quantity::strike)] = M(strike.result.value, strike.unit);
        for (const Quantity q : kAllQuantities) {
            Problem without = p;
            without.given[Index(q)].reset();
            const Solution s = Solve(without, settings);
            ASSERT_EQ(s.result.status, Status::solved) << Info(q).name << " " << s.error;
            const Measure original = *p.given[Index(q)];
            // The answer comes in the settings' unit, not the input's, so the original is
            // converted first: 57 mm is compared as 2.24409 in.
            const double expected =
                static_cast<double>(original.number * ConversionFactor(original.unit, s.unit));
            // Angles are compared by cosine because the cosine is flat near 0°: an error of 1e-13
            // in it can move the angle by about 4.5e-7 rad. A ratio would also break down for an
            // expected angle near zero.
            if (q == Quantity::angle) {
                EXPECT_NEAR(std::cos(s.result.value * M_PI / 180), std::cos(expected * M_PI / 180),
                            1e-13)
                    << trial;
            } else {
                // A ratio gives one tolerance for all quantities, whether the value is a fraction
                // of a kilogram or a K in the thousands.
                EXPECT_NEAR(s.result.value / expected, 1, 1e-13)
                    << Info(q).name << " trial " << trial;
            }
            // Besides matching the original, each solution must satisfy the relation when its
            // working is computed back to a strike.
            EXPECT_LT(std::fabs(WorkingOf(s, settings).relativeDifference), 1e-14L);
        }
    }
}

TEST(Solve, AgreesWithTheClassicFormulasInTheirRanges) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 2000; ++trial) {
        WorkingState s;
        // The classic formulas take lengths in decimetres, hence the division by 100 here and the
        // multiplication by 100 below: 57 mm is 0.57.
        s.Diameter = (20 + 220 * unit(random)) / 100;
        s.Weight = 0.2 + 199.8 * unit(random);
        s.Angle = 45 * unit(random);
        s.Thickness = (20 + 280 * unit(random)) / 100;
        s.KFactor = 2000 + 1000 * unit(random);
        s.Strike = 200 + 1000 * unit(random);
        Problem p;
        // The six values are drawn independently and need not fit together. That does no harm,
        // since each solve drops one of them and both sides work from the same remaining five.
        p.given = {M(s.Diameter * 100, Unit::millimetre),
                   M(s.Weight, Unit::kilogram),
                   M(s.Angle, Unit::degree),
                   M(s.Thickness * 100, Unit::millimetre),
                   M(s.KFactor, Unit::none),
                   M(s.Strike, Unit::metre_per_second)};
        const std::pair<Quantity, double> classic[] = {
            {Quantity::strike, SolveStrike(s)},
            {Quantity::kfactor, SolveKFactor(s)},
            {Quantity::thickness, SolveThickness(s) * 100},
        };
        for (const auto& [q, expected] : classic) {
            Problem without = p;
            without.given[Index(q)].reset();
            const Solution general = Solve(without, Settings{});
            ASSERT_EQ(general.result.status, Status::solved);
            // A double's step just above 1 is 2.2e-16, so this leaves room for only about four
            // steps of rounding.
            EXPECT_NEAR(general.result.value / expected, 1, 1e-15) << Info(q).name;
        }
    }
}

TEST(Solve, AngleHasAnAnswerOnlyWhenThePlateCanBePerforated) {
    Problem p = ClassicShot();
    p.given[Index(Quantity::angle)].reset();
    p.given[Index(Quantity::strike)] = M(973.836291959284, Unit::metre_per_second);
    Solution s = Solve(p, Settings{});
    ASSERT_EQ(s.result.status, Status::solved);
    // The cosine is 1 here to within rounding, and a tiny shortfall in it shows up enlarged in the
    // angle. The tolerance of 1e-5° corresponds to a cosine only about 1.5e-14 below 1.
    EXPECT_NEAR(s.result.value, 0, 1e-5);

    p.given[Index(Quantity::strike)] = M(1200, Unit::metre_per_second);
    s = Solve(p, Settings{});
    ASSERT_EQ(s.result.status, Status::solved);
    EXPECT_NEAR(std::cos(s.result.value * M_PI / 180), 973.836291959284 / 1200, 1e-13);

    p.given[Index(Quantity::strike)] = M(900, Unit::metre_per_second);
    s = Solve(p, Settings{});
    EXPECT_EQ(s.result.status, Status::no_angle);
    // A failed solve leaves NaN as its value, so a caller must look at the status before using the
    // number.
    EXPECT_TRUE(std::isnan(s.result.value));
    EXPECT_EQ(s.error, "no angle: the plate is not perforated even at 0°");

    // So fast that the angle rounds to 90°, which no input may be: the
    // greatest angle below it, which is itself a valid input.
    p.given[Index(Quantity::strike)] = M(1e30, Unit::metre_per_second);
    s = Solve(p, Settings{});
    ASSERT_EQ(s.result.status, Status::solved);
    EXPECT_EQ(s.result.value, std::nextafter(90.0, 0.0));
    // An empty text means no fault, so the answer can be given back as input to another solve.
    EXPECT_EQ(PhysicalFault(Quantity::angle, M(s.result.value, Unit::degree)), "");
}

TEST(Solve, ObliquityExponentScalesTheCosine) {
    Problem p = ClassicShot();
    // At 60° the cosine is 0.5, so the strike is 973.836 / 0.5^a: 1947.67 m/s for a = 1 and
    // 2754.42 m/s for a = 1.5.
    p.given[Index(Quantity::angle)] = M(60, Unit::degree);
    Settings settings;
    for (const double a : {0.7, 1.0, 1.5}) {
        settings.exponents.obliquity = a;
        const Solution s = Solve(p, settings);
        EXPECT_NEAR(s.result.value / (973.836291959284 / std::pow(0.5, a)), 1, 1e-14) << a;
    }
}

TEST(Solve, PhysicalChecksNameTheQuantity) {
    // The messages quote the number and unit as they were given, not converted, and K is quoted
    // with no unit. The radian case is just over the limit: 1.5708 rad is about 90.0002°.
    const struct {
        Quantity quantity;
        Measure measure;
        const char* message;
    } cases[] = {
        {Quantity::diameter, M(0, Unit::millimetre),
         "diameter must be positive and finite (got 0 mm)"},
        {Quantity::weight, M(-1, Unit::pound), "weight must be positive and finite (got -1 lb)"},
        {Quantity::thickness, M(INFINITY, Unit::inch),
         "thickness must be positive and finite (got inf in)"},
        {Quantity::kfactor, M(0, Unit::none), "kfactor must be positive and finite (got 0)"},
        {Quantity::angle, M(90, Unit::degree),
         "angle must be at least 0° and below 90° (got 90 deg)"},
        {Quantity::angle, M(-0.5, Unit::degree),
         "angle must be at least 0° and below 90° (got -0.5 deg)"},
        {Quantity::angle, M(1.5708, Unit::radian),
         "angle must be at least 0° and below 90° (got 1.5708 rad)"},
    };
    for (const auto& c : cases) {
        Problem p = ClassicShot();
        p.given[Index(c.quantity)] = c.measure;
        if (c.quantity == Quantity::kfactor)
            p.given[Index(Quantity::strike)] = M(900, Unit::metre_per_second);
        const Solution s = Solve(p, Settings{});
        EXPECT_EQ(s.result.status, Status::invalid);
        EXPECT_EQ(s.result.field, c.quantity);
        EXPECT_EQ(s.error, c.message);
    }
    Problem p = ClassicShot();
    // 1.57 rad is about 89.954°, just inside the limit, so it must still solve.
    p.given[Index(Quantity::angle)] = M(1.57, Unit::radian);
    EXPECT_EQ(Solve(p, Settings{}).result.status, Status::solved);
}

TEST(Solve, WarnsOutsideTheClassicRangesInTheUnitsOfTheRequest) {
    // A 16-inch, 2,700 lb shell at 2,500 ft/s against 12 in of plate.
    Problem p;
    // K is the unknown here, so its warning below is about the answer, while the other three are
    // about the input.
    p.given = {M(16, Unit::inch), M(2700, Unit::pound), M(0, Unit::degree),
               M(12, Unit::inch), std::nullopt,         M(2500, Unit::foot_per_second)};
    Settings imperial;
    imperial.units = imperial.kConvention = UnitSystem::imperial;
    Solution s = Solve(p, imperial);
    ASSERT_EQ(s.result.status, Status::solved);
    // Diameter, weight, thickness, and K: 2851.71 is beyond an imperial K's 2003.47.
    ASSERT_EQ(s.warnings.size(), 4u);
    // The limits are converted with the values: 20 / 25.4 = 0.787402 and 240 / 25.4 = 9.44882.
    EXPECT_EQ(s.warnings[0],
              "diameter 16 in is outside the classic range 0.787402 to 9.44882 in, where the "
              "relation was "
              "fitted: an extrapolation");
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves its ending open.
    EXPECT_EQ(s.warnings[1].rfind(
                  "weight 2700 lb is outside the classic range 0.440925 to 440.925 lb", 0),
              0u);
    EXPECT_EQ(s.warnings[2].rfind(
                  "thickness 12 in is outside the classic range 0.787402 to 11.811 in", 0),
              0u);
    EXPECT_EQ(s.warnings[3],
              "kfactor 2851.71 is outside the plausible range 1335.65 to 2003.47 of an imperial K "
              "(the classic "
              "2000 to 3000 of a metric K): an extrapolation");

    // Metric units of the same request: the same warnings in millimetres and kilograms.
    Settings metric;
    // The problem still holds inches and pounds; the settings alone decide how the warnings are
    // worded. 16 in becomes 406.4 mm, and K becomes 2851.71 / 0.6678225 = 4270.16.
    s = Solve(p, metric);
    ASSERT_EQ(s.warnings.size(), 4u);  // the metric K of this shell is 4270, above 3000
    EXPECT_EQ(s.warnings[0].rfind("diameter 406.4 mm is outside the classic range 20 to 240 mm", 0),
              0u);
    EXPECT_EQ(s.warnings[3].rfind(
                  "kfactor 4270.16 is outside the classic range 2000 to 3000 of a metric K", 0),
              0u)
        << s.warnings[3];

    // Other exponents: K has no plausible range.
    Settings other = imperial;
    other.exponents.diameter = 0.8;
    s = Solve(p, other);
    // Only the warning about K goes; those about diameter, weight and thickness do not depend on
    // the exponents.
    EXPECT_EQ(s.warnings.size(), 3u);
}

TEST(Solve, AnswersThatDoNotFitADoubleAreReported) {
    Problem p = ClassicShot();
    p.given[Index(Quantity::weight)].reset();
    // √m grows as 1/V, to about 1.7e303, and squaring it gives about 3e606, far beyond the 1.8e308
    // a double can hold.
    p.given[Index(Quantity::strike)] = M(1e-300, Unit::metre_per_second);
    const Solution s = Solve(p, Settings{});
    EXPECT_EQ(s.result.status, Status::unbounded);
    EXPECT_EQ(s.error, "the weight solved does not fit a double");
}

// A term beyond even the extended range is not "no angle" nor a wrong value:
// the solve names the term.
TEST(Solve, TermsThatDoNotFitAreNamed) {
    Settings huge;
    // These exponents are positive and finite, so they count as valid, but the powers they make do
    // not fit. In decimetres 0.57^1e308 vanishes and 1.14^1e308 overflows. With both terms bad the
    // diameter is named; with the diameter unknown, the thickness is.
    huge.exponents.diameter = huge.exponents.thickness = 1e308;
    struct Case {
        const char* name;
        Quantity unknown;
        Quantity term;
    } const cases[] = {
        {"strike", Quantity::strike, Quantity::diameter},
        {"kfactor", Quantity::kfactor, Quantity::diameter},
        {"weight", Quantity::weight, Quantity::diameter},
        {"angle", Quantity::angle, Quantity::diameter},
        {"diameter", Quantity::diameter, Quantity::thickness},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Problem p = ClassicShot();
        // The strike is filled before the unknown is reset. In the other order the strike case
        // would end with nothing left to solve.
        p.given[Index(Quantity::strike)] = M(973.8, Unit::metre_per_second);
        p.given[Index(c.unknown)].reset();
        const Solution s = Solve(p, huge);
        EXPECT_EQ(s.result.status, Status::term_unbounded);
        EXPECT_EQ(s.result.field, c.term);
        EXPECT_NE(s.error.find("the " + std::string(Info(c.term).name) + " term"),
                  std::string::npos)
            << s.error;
        EXPECT_NE(s.error.find("does not fit a double"), std::string::npos) << s.error;
    }
}

// The solver remembers the powers of values it has seen (per thread). Drawn
// from small pools, values repeat under interleaved settings, in several
// units (the same number in another unit is another argument); every strike
// must still be the one the working computes afresh, bit for bit.
TEST(PointSolver, RememberedTermsAreExactlyFreshOnes) {
    std::mt19937_64 random(5);
    // Forty values per pool against 20000 trials make repeats certain.
    std::uniform_int_distribution<int> pick(0, 39);
    std::vector<Settings> settings(3);
    settings[1].kConvention = UnitSystem::imperial;
    settings[2].exponents = {0.8, 0.65, 0.55, 1.5};
    const Unit lengths[] = {Unit::millimetre, Unit::inch};
    const Unit masses[] = {Unit::kilogram, Unit::pound};
    const Unit angles[] = {Unit::degree, Unit::radian};
    for (int trial = 0; trial < 20000; ++trial) {
        // Taking the settings in turn means a power remembered under one set of exponents or one K
        // convention would show up as a wrong strike if it were reused under the next.
        const Settings& s = settings[trial % 3];
        const int u = pick(random) % 2;
        Problem p;
        // Diameter and thickness use opposite length units, so a number such as 20 turns up both
        // as millimetres and as inches. The angles reach at most 0.39, which is valid in degrees
        // and in radians.
        p.given = {
            M(20 + 5 * pick(random), lengths[u]),    M(1 + 2 * pick(random), masses[u]),
            M(0.01 * pick(random), angles[u]),       M(20 + 7 * pick(random), lengths[1 - u]),
            M(2000 + 25 * pick(random), Unit::none), std::nullopt};
        const Solution solution = Solve(p, s);
        ASSERT_EQ(solution.result.status, Status::solved);
        const PointSolver solver(s, Quantity::strike);
        std::array<long double, kQuantityCount> r{};
        for (const Quantity q : kAllQuantities)
            r[Index(q)] = solver.ToRelation(q, solution.values[Index(q)]);
        // No tolerance is allowed: a remembered power has to equal a freshly computed one to the
        // last bit of the long double.
        EXPECT_EQ(solver.SolveRelation(r), WorkingOf(solution, s).strikeBack) << "trial " << trial;
    }
}

TEST(Exponents, MustBePositive) {
    EXPECT_EQ(CheckExponents({}), "");
    // The order is diameter, thickness, weight, obliquity, so the zero in second place is the
    // thickness exponent.
    EXPECT_EQ(CheckExponents({0.75, 0, 0.5, 1}),
              "the thickness exponent must be positive and finite (got 0)");
    // NaN fails every ordered comparison, so a check that only asked whether the value is zero or
    // less would let it through.
    EXPECT_EQ(CheckExponents({0.75, 0.7, 0.5, NAN}),
              "the obliquity exponent must be positive and finite (got nan)");
}

}  // namespace
}  // namespace demarre::engine
