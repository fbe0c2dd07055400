#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ballistics/atmosphere.h"
#include "engine/ballistics/drag.h"

namespace demarre::engine::ballistics {
namespace {

// ICAO's published figures, to the digits they are published with.
struct IsaCase {
    const char* name;
    double height, temperature, pressure, density, speedOfSound;
};

TEST(Atmosphere, IsaMatchesThePublishedTable) {
    const IsaCase cases[] = {
        {"sea level", 0, 288.15, 101325, 1.2250, 340.29},
        {"1000 m", 1000, 281.65, 89875, 1.1116, 336.43},
        {"tropopause", 11000, 216.65, 22632, 0.3639, 295.07},
        {"20 km, isothermal", 20000, 216.65, 5474.9, 0.08803, 295.07},
    };
    const Atmosphere isa;
    for (const IsaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Air air = isa.At(c.height);
        EXPECT_NEAR(air.temperature, c.temperature, 0.005);
        EXPECT_NEAR(air.pressure, c.pressure, 0.5 + c.pressure * 5e-5);
        EXPECT_NEAR(air.density, c.density, 0.00005 + c.density * 5e-5);
        EXPECT_NEAR(air.speedOfSound, c.speedOfSound, 0.005);
    }
}

TEST(Atmosphere, PeriodLawsAndSeaLevelChoices) {
    const double h = 3048;
    EXPECT_DOUBLE_EQ(Atmosphere({AtmosphereLaw::us1984, std::nullopt, std::nullopt}).At(h).density,
                     1.225 * std::pow(10.0, -0.000045 * h));
    EXPECT_DOUBLE_EQ(Atmosphere({AtmosphereLaw::uk1984, std::nullopt, std::nullopt}).At(h).density,
                     1.225 * 0.1 * std::pow(0.1, 0.141 - 1));
    EXPECT_DOUBLE_EQ(
        Atmosphere({AtmosphereLaw::uk1984, std::nullopt, std::nullopt}).At(h).speedOfSound,
        344 - 0.004 * h);
    // A sea-level density scales the whole profile.
    const Air dense = Atmosphere({AtmosphereLaw::isa, 1.3, std::nullopt}).At(h);
    EXPECT_NEAR(dense.density / Atmosphere().At(h).density, 1.3 / 1.225, 1e-4);
    // A warmer sea level: thinner air at sea level, faster sound.
    const Air warm = Atmosphere({AtmosphereLaw::isa, std::nullopt, 303.15}).At(0);
    EXPECT_NEAR(warm.density, 101325 * 0.0289644 / (8.31447 * 303.15), 1e-12);
    EXPECT_GT(warm.speedOfSound, 340.3);
    EXPECT_EQ(CheckAtmosphere({AtmosphereLaw::isa, -1.0, std::nullopt}),
              "sea-level density must be positive and finite (got -1 kg/m³)");
    EXPECT_NE(CheckAtmosphere({AtmosphereLaw::isa, std::nullopt, 50.0}), "");
}

TEST(Drag, EveryBuiltInTableLoadsAndIsExactAtItsRows) {
    const std::vector<std::string> names = DragTableNames();
    for (const char* expected : {"G1", "G2", "G5", "G6", "G7", "G8", "GI", "1938", "1940", "KD1",
                                 "KD2", "KD6", "KD7", "KD8"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    const DragTable* g1 = FindDragTable("g1");
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1->At(0.5), 0.2032);
    EXPECT_DOUBLE_EQ(g1->At(0.525), (0.2032 + 0.2020) / 2);
    EXPECT_EQ(g1->At(-1), g1->cd.front());
    EXPECT_EQ(g1->At(100), g1->cd.back());
    // The naval tables give KD = (π/8)·Cd.
    const DragTable* kd8 = FindDragTable("KD8");
    ASSERT_NE(kd8, nullptr);
    EXPECT_EQ(FindDragTable("G9"), nullptr);
    const DragTable* t1938 = FindDragTable("1938");
    EXPECT_DOUBLE_EQ(t1938->At(1.0) * 3.141592653589793 / 8, 0.09127);
}

struct DragFileCase {
    const char* name;
    const char* text;
    const char* error;  // "" when read
};

TEST(Drag, UserTables) {
    const DragFileCase cases[] = {
        {"plain", "mach,cd\n0.5,0.2\n1,0.4\n2,0.3\n", ""},
        {"kd and comments", "# from a book\nMach,KD\n0.5,0.1\n1.0,0.2\n", ""},
        {"repeated mach", "mach,cd\n0.5,0.2\n0.5,0.3\n",
         "drag.csv: line 3: mach 0.5 does not increase (previous 0.5)"},
        {"falling mach", "mach,cd\n1,0.2\n0.5,0.3\n",
         "drag.csv: line 3: mach 0.5 does not increase (previous 1)"},
        {"no cd", "mach,drag\n1,2\n", "drag.csv: line 1: no cd column (cd, or kd = (pi/8)·cd)"},
        {"negative cd", "mach,cd\n1,-2\n", "drag.csv: line 2: cd '-2' is not a number at least 0"},
        {"two tables", "table,mach,cd\nA,1,2\nB,1,2\n", "drag.csv: 2 tables in one file; give one"},
        {"empty", "", "drag.csv: no header"},
    };
    for (const DragFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySource source(c.text, 3);
        DragTable table;
        EXPECT_EQ(ReadDragCsv(source, "drag.csv", table), c.error);
    }
    MemorySource source("mach,kd\n0.5,0.1\n1.0,0.2\n");
    DragTable table;
    ASSERT_EQ(ReadDragCsv(source, "t.csv", table), "");
    EXPECT_DOUBLE_EQ(table.At(1.0), 0.2 * 8 / 3.141592653589793);
}

TEST(Drag, BallisticCoefficientIsPoundsPerSquareInch) {
    // 1 lb on a 1 in diameter at i = 1 is a BC of 1.
    EXPECT_NEAR(FormFactorOfBallisticCoefficient(1, 0.45359237, 0.0254), 1, 1e-15);
    EXPECT_NEAR(FormFactorOfBallisticCoefficient(0.5, 0.45359237, 0.0254), 2, 1e-15);
}

}  // namespace
}  // namespace demarre::engine::ballistics
