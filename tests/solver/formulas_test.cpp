// The three solutions of the DeMarre relation against worked figures, at the
// corners of the accepted ranges, and against each other.

#include "solver/formulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace demarre {
namespace {

// The window's defaults, in working units.
WorkingState Defaults() {
    WorkingState s;
    s.Diameter = 0.57;
    s.Thickness = 1.14;
    s.Weight = 3.14;
    s.Angle = 0;
    s.KFactor = 2400;
    s.Strike = 973.8;
    return s;
}

TEST(Formulas, ConstantsAreTheExtendedOnes) {
    EXPECT_EQ(kThicknessExponent, 0.7L);
    // 1/0.7 in x87 extended lands one unit in the last place above 10/7.
    if (std::numeric_limits<long double>::digits == 64) {
        EXPECT_EQ(kInverseThicknessExponent, std::nextafter(10.0L / 7.0L, 2.0L));
    }
    EXPECT_EQ(kDegreesToRadians, 0.017453292519943295769L);
}

TEST(Formulas, StrikeWorkedFigures) {
    WorkingState s = Defaults();
    EXPECT_NEAR(SolveStrike(s), 973.836, 0.0005);
    s.Angle = 30;
    EXPECT_NEAR(SolveStrike(s), 1124.489, 0.0005);
    s.Angle = 45;
    EXPECT_NEAR(SolveStrike(s), 1377.212, 0.0005);
}

TEST(Formulas, ThicknessAndKFactorWorkedFigures) {
    const WorkingState s = Defaults();
    EXPECT_NEAR(SolveThickness(s), 1.13994, 0.000005);
    EXPECT_NEAR(SolveKFactor(s), 2399.91, 0.005);
}

struct Corner {
    const char* name;
    double diameterMm, thicknessMm, weight, angle, kfactor, strike;
    double (*solve)(const WorkingState&);
    double expected, tolerance;
};

void PrintTo(const Corner& c, std::ostream* os) { *os << c.name; }

class RangeCorner : public ::testing::TestWithParam<Corner> {};

TEST_P(RangeCorner, GivesTheExtremeResult) {
    const Corner& c = GetParam();
    WorkingState s;
    s.Diameter = c.diameterMm / 100;
    s.Thickness = c.thicknessMm / 100;
    s.Weight = c.weight;
    s.Angle = c.angle;
    s.KFactor = c.kfactor;
    s.Strike = c.strike;
    const double result = c.solve(s);
    EXPECT_TRUE(std::isfinite(result));
    EXPECT_GT(result, 0);
    EXPECT_NEAR(result, c.expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Extremes, RangeCorner,
    ::testing::Values(
        Corner{"SlowestStrike", 20, 20, 200, 0, 2000, 0, SolveStrike, 13.71, 0.005},
        Corner{"FastestStrike", 240, 300, 0.2, 45, 3000, 0, SolveStrike, 39469.8, 0.05},
        Corner{"ThinnestPlate", 240, 0, 0.2, 45, 3000, 200, SolveThickness, 0.0016, 0.00005},
        Corner{"ThickestPlate", 20, 0, 200, 0, 2000, 1200, SolveThickness, 119.0, 0.05},
        Corner{"SmallestK", 240, 300, 0.2, 45, 0, 200, SolveKFactor, 15.2, 0.05},
        Corner{"LargestK", 20, 20, 200, 0, 0, 1200, SolveKFactor, 175066.4, 0.05}),
    [](const auto& info) { return info.param.name; });

// Solving back and forth must close the loop to within rounding: a strike
// computed from a thickness gives that thickness back, and the K factor.
TEST(Formulas, SolutionsInvertEachOther) {
    for (double angle : {0.0, 17.5, 45.0}) {
        for (double weight : {0.2, 3.14, 200.0}) {
            WorkingState s = Defaults();
            s.Angle = angle;
            s.Weight = weight;
            s.Strike = SolveStrike(s);
            EXPECT_NEAR(SolveThickness(s), s.Thickness, 1e-12 * s.Thickness);
            EXPECT_NEAR(SolveKFactor(s), s.KFactor, 1e-12 * s.KFactor);
        }
    }
}

TEST(Formulas, StrikeGrowsWithThicknessAndAngle) {
    WorkingState s = Defaults();
    double previous = 0;
    for (double angle = 0; angle <= 45; angle += 0.5) {
        s.Angle = angle;
        const double v = SolveStrike(s);
        EXPECT_GT(v, previous) << angle;
        previous = v;
    }
    s = Defaults();
    previous = 0;
    for (double t = 0.2; t <= 3.0; t += 0.01) {
        s.Thickness = t;
        const double v = SolveStrike(s);
        EXPECT_GT(v, previous) << t;
        previous = v;
    }
}

}  // namespace
}  // namespace demarre
