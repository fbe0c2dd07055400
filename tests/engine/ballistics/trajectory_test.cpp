#include <gtest/gtest.h>

#include <cmath>

#include "engine/ballistics/range_model.h"
#include "tests/engine/ballistics/fixtures.h"

namespace demarre::engine::ballistics {
namespace {

using testing::kDegree;
using testing::SixteenInch;
using testing::VacuumGun;

TEST(Trajectory, VacuumIsTheParabola) {
    const double g = 9.80665;
    for (const double v : {100.0, 762.0})
        for (const double degrees : {1.0, 15.0, 45.0, 70.0}) {
            SCOPED_TRACE(std::to_string(v) + " m/s at " + std::to_string(degrees) + " deg");
            const double e = degrees * kDegree;
            const auto impact = Trajectory(VacuumGun(v)).Fly(e);
            ASSERT_TRUE(impact);
            const double range = v * v * std::sin(2 * e) / g;
            EXPECT_NEAR(impact->range, range, 1e-9 * range);
            EXPECT_NEAR(impact->time, 2 * v * std::sin(e) / g, 1e-9 * impact->time);
            EXPECT_NEAR(impact->strike, v, 1e-9 * v);
            EXPECT_NEAR(impact->fall, e, 1e-9);
        }
    // Straight up comes straight down.
    const auto vertical = Trajectory(VacuumGun(100)).Fly(90 * kDegree);
    ASSERT_TRUE(vertical);
    EXPECT_EQ(vertical->range, 0);
    EXPECT_NEAR(vertical->time, 200 / g, 1e-9);
}

TEST(Trajectory, HalvingTheToleranceMovesFortyKilometresByLessThanADecimetre) {
    Gun gun = SixteenInch();
    const RangeModel model(gun);
    const auto far = model.Maximum();
    ASSERT_TRUE(far);
    EXPECT_GT(far->range, 38000);
    for (const double e : {far->elevation, 30 * kDegree}) {
        Gun halved = gun;
        halved.tolerance = gun.tolerance / 2;
        const auto a = Trajectory(gun).Fly(e), b = Trajectory(halved).Fly(e);
        ASSERT_TRUE(a && b);
        EXPECT_LT(std::abs(a->range - b->range), 0.1);
    }
}

TEST(Trajectory, HeightAndGravityLaws) {
    Gun gun = SixteenInch();
    const auto flat = Trajectory(gun).Fly(30 * kDegree);
    gun.gravity = GravityLaw::height;
    const auto lighter = Trajectory(gun).Fly(30 * kDegree);
    ASSERT_TRUE(flat && lighter);
    EXPECT_GT(lighter->range, flat->range);  // gravity weakens aloft
    // Coming down through a height above the ground: sooner, nearer.
    const auto high = Trajectory(gun).Fly(30 * kDegree, 1000);
    ASSERT_TRUE(high);
    EXPECT_LT(high->range, lighter->range);
    EXPECT_FALSE(Trajectory(gun).Fly(1 * kDegree, 5000));  // never that high
}

TEST(RangeModel, MaximumRangeInVacuumIsAtFortyFiveDegrees) {
    const RangeModel model(VacuumGun(300));
    const auto maximum = model.Maximum();
    ASSERT_TRUE(maximum);
    EXPECT_NEAR(maximum->elevation, 45 * kDegree, 1e-6);
    EXPECT_NEAR(maximum->range, 300 * 300 / 9.80665, 1e-6);
}

TEST(RangeModel, ElevationRangeElevationRoundTrips) {
    const RangeModel model(SixteenInch());
    const double maximum = model.Maximum()->elevation;
    for (const double degrees : {0.5, 5.0, 20.0, 35.0, 60.0, 85.0}) {
        SCOPED_TRACE(degrees);
        const double e = degrees * kDegree;
        const auto there = model.AtElevation(e);
        ASSERT_TRUE(there);
        const auto back = model.AtRange(there->range, e < maximum ? Branch::low : Branch::high);
        ASSERT_TRUE(back);
        // The adaptive steps make range a little rough in elevation, at the
        // integration's own tolerance: a centimetre is far below it.
        EXPECT_NEAR(back->elevation, e, 1e-7);
        EXPECT_NEAR(back->range, there->range, 0.01);
    }
    // Past the maximum range, no elevation.
    EXPECT_FALSE(model.AtRange(model.Maximum()->range + 1));
    EXPECT_FALSE(model.AtRange(-5));
}

TEST(FormFactor, TheFitReturnsTheFormFactorItWasMadeWith) {
    const double truth = 0.83;
    const RangeModel model(SixteenInch(truth));
    const auto at20 = model.AtElevation(20 * kDegree);
    const auto at25km = model.AtRange(25000);
    ASSERT_TRUE(at20 && at25km);
    const MatchPoint points[] = {
        {MatchPoint::Kind::rangeAtElevation, 20 * kDegree, at20->range},
        {MatchPoint::Kind::strikeAtRange, 25000, at25km->strike},
        {MatchPoint::Kind::timeAtRange, 25000, at25km->time},
    };
    for (const MatchPoint& point : points) {
        SCOPED_TRACE(static_cast<int>(point.kind));
        const FormFactorFit fit = FitFormFactor(SixteenInch(), point);
        ASSERT_EQ(fit.error, "");
        EXPECT_NEAR(fit.formFactor.factors.front(), truth, 1e-7);
    }
    // A range no form factor reaches.
    const FormFactorFit far =
        FitFormFactor(SixteenInch(), {MatchPoint::Kind::rangeAtElevation, 20 * kDegree, 1e6});
    EXPECT_EQ(far.error,
              "match: no form factor from 0.001 to 1000 gives a range of 1e+06 m at 20 deg");
}

TEST(FormFactor, VaryingWithElevationFitsEveryRow) {
    // Rows made with 0.8 at 10° and 0.9 at 30°: the fit finds both, and
    // interpolates between them.
    std::vector<MatchPoint> rows;
    for (const auto& [degrees, factor] : {std::pair{30.0, 0.9}, {10.0, 0.8}}) {
        const RangeModel model(SixteenInch(factor));
        rows.push_back({MatchPoint::Kind::rangeAtElevation, degrees * kDegree,
                        model.AtElevation(degrees * kDegree)->range});
    }
    const FormFactorFit fit = FitFormFactorCurve(SixteenInch(), rows);
    ASSERT_EQ(fit.error, "");
    ASSERT_EQ(fit.formFactor.factors.size(), 2u);
    EXPECT_NEAR(fit.formFactor.factors[0], 0.8, 1e-7);
    EXPECT_NEAR(fit.formFactor.factors[1], 0.9, 1e-7);
    EXPECT_NEAR(fit.formFactor.At(20 * kDegree), 0.85, 1e-7);
    rows.push_back(rows.front());
    EXPECT_EQ(FitFormFactorCurve(SixteenInch(), rows).error,
              "match: two rows at the elevation 30 deg");
}

TEST(Gun, ImpossibleInputsAreNamed) {
    struct Case {
        const char* name;
        void (*spoil)(Gun&);
        const char* error;
    };
    const Case cases[] = {
        {"muzzle 0", [](Gun& g) { g.muzzleVelocity = 0; },
         "muzzle velocity must be positive and finite (got 0 m/s)"},
        {"muzzle negative", [](Gun& g) { g.muzzleVelocity = -5; },
         "muzzle velocity must be positive and finite (got -5 m/s)"},
        {"mass 0", [](Gun& g) { g.mass = 0; }, "weight must be positive and finite (got 0 kg)"},
        {"diameter", [](Gun& g) { g.diameter = NAN; },
         "diameter must be positive and finite (got nan m)"},
        {"form factor",
         [](Gun& g) {
             g.formFactor = {{0.0}, {0.0}};
         },
         "form factor must be positive and finite (got 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gun gun = SixteenInch();
        c.spoil(gun);
        EXPECT_EQ(CheckGun(gun), c.error);
    }
    EXPECT_EQ(CheckGun(SixteenInch()), "");
}

}  // namespace
}  // namespace demarre::engine::ballistics
