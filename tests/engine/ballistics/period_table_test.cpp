// A range table printed in 1896 (examples/range-table-1.65in-1896.csv, the
// 1.65-inch Hotchkiss mountain gun): read exactly, and the model, with the
// form factor fitted at one printed striking velocity, against every row.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ballistics/published_table.h"
#include "engine/ballistics/range_model.h"
#include "tests/engine/ballistics/fixtures.h"

namespace demarre::engine::ballistics {
namespace {

using testing::kDegree;

constexpr double kYard = 0.9144, kFootPerSecond = 0.3048;

PublishedTable ReadExample() {
    PublishedTable table;
    const std::string error =
        table.ReadFile(std::string(DEMARRE_EXAMPLES) + "/range-table-1.65in-1896.csv",
                       RangeUnit::yard, UnitSystem::imperial);
    EXPECT_EQ(error, "");
    return table;
}

TEST(PeriodTable, ReadAsPrintedAndExactAtEveryRow) {
    const PublishedTable table = ReadExample();
    ASSERT_EQ(table.Rows(), 35u);
    const PublishedColumns& columns = table.Columns();
    EXPECT_TRUE(columns.elevation && columns.fall && columns.time && columns.strike);
    // Printed rows: 100 yd at -0°12' (below the sights), fall 0°12', 0.1 s, 1243 ft/s;
    // 300 yd at +0°11'; 4000 yd at 14°35', fall 22°00', 15.5 s, 571 ft/s.
    struct Printed {
        std::size_t row;
        double range, elevation, fall, time, strike;
    };
    const Printed printed[] = {{0, 100, -12.0 / 60, 12.0 / 60, 0.1, 1243},
                               {2, 300, 11.0 / 60, 35.0 / 60, 0.7, 1125},
                               {34, 4000, 14 + 35.0 / 60, 22, 15.5, 571}};
    for (const Printed& p : printed) {
        SCOPED_TRACE(p.range);
        const Impact row = table.Row(p.row);
        EXPECT_DOUBLE_EQ(row.range, p.range * kYard);
        EXPECT_NEAR(row.elevation, p.elevation * kDegree, 1e-15);
        EXPECT_NEAR(row.fall, p.fall * kDegree, 1e-15);
        EXPECT_EQ(row.time, p.time);
        EXPECT_DOUBLE_EQ(row.strike, p.strike * kFootPerSecond);
    }
    // Interpolated at its own ranges, the table gives its rows back exactly.
    for (std::size_t i = 0; i < table.Rows(); ++i) {
        SCOPED_TRACE(i);
        const Impact row = table.Row(i);
        const auto at = table.At(row.range);
        ASSERT_TRUE(at);
        EXPECT_EQ(at->strike, row.strike);
        EXPECT_EQ(at->fall, row.fall);
        EXPECT_EQ(at->time, row.time);
        EXPECT_EQ(at->elevation, row.elevation);
    }
}

// The gun as the book gives it: 1.65 in, a 1.95 lb shell at 1298 ft/s. Of
// the drag functions carried, Ingalls' (GI) follows the printed striking
// velocities best once the form factor is fitted at the 2000 yd row's (rms
// 0.59% over all rows; G5 0.99%, 1938 1.29%, G1 1.55%, the rest worse), so
// it stands for the book's ballistics.
TEST(PeriodTable, TheModelFittedAtOneRowFollowsTheOthers) {
    const PublishedTable table = ReadExample();
    Gun gun;
    gun.diameter = 1.65 * 0.0254;
    gun.mass = 1.95 * 0.45359237;
    gun.muzzleVelocity = 1298 * kFootPerSecond;
    gun.drag = *FindDragTable("GI");
    const FormFactorFit fit =
        FitFormFactor(gun, {MatchPoint::Kind::strikeAtRange, 2000 * kYard, 784 * kFootPerSecond});
    ASSERT_EQ(fit.error, "");
    EXPECT_NEAR(fit.formFactor.factors.front(), 0.8869, 1e-4);
    gun.formFactor = fit.formFactor;
    const RangeModel model(gun);

    // Measured: out to the book's maximum range, 3500 yd, striking velocity
    // within 1.6% (the 300 yd row, whose 1125 ft/s breaks its column's run;
    // rms 0.47%), time of flight within 0.20 s, fall within 0.43°, and the
    // elevation a constant 0.29° above the printed one (read against the
    // sights) within 0.11°. The three rows beyond drift further: 2.0%, 0.46 s,
    // 1.9° and 0.33° at 4000 yd, the model's shell landing faster, later and steeper.
    struct Bounds {
        double strike, time, fall, elevation;  // fraction, s, deg, deg
    };
    const double maximumRange = 3500 * kYard;
    const Bounds inside{0.0175, 0.25, 0.5, 0.15}, beyond{0.025, 0.6, 2.5, 0.4};
    std::vector<Impact> impacts;
    double offset = 0;
    int within = 0;
    for (std::size_t i = 0; i < table.Rows(); ++i) {
        const auto impact = model.AtRange(table.Row(i).range);
        ASSERT_TRUE(impact) << i;
        impacts.push_back(*impact);
        if (impact->range <= maximumRange) {
            offset += impact->elevation - table.Row(i).elevation;
            ++within;
        }
    }
    offset /= within;
    EXPECT_NEAR(offset / kDegree, 0.29, 0.01);
    double squares = 0;
    for (std::size_t i = 0; i < table.Rows(); ++i) {
        const Impact printed = table.Row(i);
        SCOPED_TRACE(printed.range / kYard);
        const bool in = printed.range <= maximumRange;
        const Bounds& b = in ? inside : beyond;
        const double strike = impacts[i].strike / printed.strike - 1;
        if (in) squares += strike * strike;
        EXPECT_LT(std::abs(strike), b.strike);
        EXPECT_LT(std::abs(impacts[i].time - printed.time), b.time);
        EXPECT_LT(std::abs(impacts[i].fall - printed.fall), b.fall * kDegree);
        EXPECT_LT(std::abs(impacts[i].elevation - printed.elevation - offset),
                  b.elevation * kDegree);
    }
    EXPECT_LT(std::sqrt(squares / within), 0.005);
}

}  // namespace
}  // namespace demarre::engine::ballistics
