#include "engine/ballistics/published_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/ballistics/fixtures.h"

namespace demarre::engine::ballistics {
namespace {

using testing::kDegree;

constexpr const char* kTable =
    "# a made-up table\n"
    "Range_yd,elevation_deg,elevation_min,fall_deg,time_s,strike_ft_s\n"
    "5000,2,30,2,7,2200\n"
    "10000,5,0,6,15,1900\n"
    "15000,8,45,11,25,1700\n"
    "20000,13,0,18,36,1550\n"
    "25000,18,30,26,49,1500\n";

std::string Read(PublishedTable& table, const std::string& text,
                 RangeUnit unit = RangeUnit::metre) {
    MemorySource source(text, 5);
    return table.Read(source, "t.csv", unit, UnitSystem::metric);
}

TEST(PublishedTable, ExactAtEveryRowAndRefusedOutside) {
    PublishedTable table;
    ASSERT_EQ(Read(table, kTable), "");
    ASSERT_EQ(table.Rows(), 5u);
    const double yd = 0.9144, fts = 0.3048;
    const double strike[] = {2200, 1900, 1700, 1550, 1500};
    const double elevation[] = {2.5, 5, 8.75, 13, 18.5};
    for (std::size_t i = 0; i < table.Rows(); ++i) {
        SCOPED_TRACE(i);
        const auto at = table.At(5000.0 * (i + 1) * yd);
        ASSERT_TRUE(at);
        EXPECT_EQ(at->strike, strike[i] * fts);
        EXPECT_NEAR(at->elevation, elevation[i] * kDegree, 1e-15);
        EXPECT_EQ(at->time, table.Row(i).time);
        EXPECT_EQ(at->fall, table.Row(i).fall);
    }
    // Between rows, never beyond its neighbours (no overshoot).
    const auto between = table.At(22500 * yd);
    ASSERT_TRUE(between);
    EXPECT_GT(between->strike, 1500 * fts);
    EXPECT_LT(between->strike, 1550 * fts);
    EXPECT_FALSE(table.At(4999 * yd));
    EXPECT_FALSE(table.At(25001 * yd));
}

TEST(PublishedTable, BareColumnsTakeTheDefaultUnits) {
    PublishedTable table;
    ASSERT_EQ(Read(table, "range,strike\n1,500\n2,400\n", RangeUnit::nautical_mile), "");
    EXPECT_EQ(table.Row(1).range, 3704);
    EXPECT_EQ(table.Row(1).strike, 400);
    EXPECT_TRUE(std::isnan(table.Row(1).fall));
    EXPECT_DOUBLE_EQ(table.At(1.5 * 1852)->strike, 450);  // linear with fewer than four rows
}

TEST(PublishedTable, MinutesTakeTheDegreesSign) {
    // As a period table prints elevations read against the sights: "-0 12"
    // is minus 0°12', below the sights, and "+0 11" above them.
    PublishedTable table;
    ASSERT_EQ(Read(table,
                   "range_yd,elevation_deg,elevation_min,fall_deg,fall_min\n"
                   "100,-0,12,0,12\n200,-1,30,0,23\n300,+0,11,0,35\n400,0,00,0,48\n"),
              "");
    const double elevation[] = {-0.2, -1.5, 11.0 / 60, 0};
    const double fall[] = {0.2, 23.0 / 60, 35.0 / 60, 0.8};
    for (std::size_t i = 0; i < table.Rows(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(table.Row(i).elevation, elevation[i] * kDegree, 1e-15);
        EXPECT_NEAR(table.Row(i).fall, fall[i] * kDegree, 1e-15);
    }
}

struct BadTable {
    const char* name;
    const char* text;
    const char* error;
};

TEST(PublishedTable, FaultsAreNamed) {
    const BadTable cases[] = {
        {"unsorted", "range_m,strike_m_s\n200,5\n100,4\n",
         "t.csv: line 3: range 100 does not increase (ranges must be sorted, each once)"},
        {"repeated", "range_m,strike_m_s\n200,5\n200,4\n",
         "t.csv: line 3: range 200 does not increase (ranges must be sorted, each once)"},
        {"no range", "elevation_deg,strike_m_s\n1,2\n",
         "t.csv: line 1: no range column (range_m, range_km, range_yd or range_nmi)"},
        {"range in kg", "range_kg,strike_m_s\n1,2\n",
         "t.csv: line 1: column 'range_kg': range takes _m, _km, _yd or _nmi"},
        {"strike in degrees", "range_m,strike_deg\n1,2\n",
         "t.csv: line 1: column 'strike_deg': strike takes _m_s or _ft_s"},
        {"minutes alone", "range_m,fall_min\n1,2\n",
         "t.csv: line 1: column 'fall_min' without its degrees"},
        {"two ranges", "range_m,range_yd\n1,2\n",
         "t.csv: line 1: two range columns: 'range_m' and 'range_yd'"},
        {"not a number", "range_m,time_s\n1,x\n2,3\n",
         "t.csv: line 2: time_s 'x' is not a number at least 0"},
        {"short row", "range_m,time_s\n1\n", "t.csv: line 2: no 'time_s' cell"},
        {"elevation not a number", "range_m,elevation_deg\n1,-\n2,3\n",
         "t.csv: line 2: elevation_deg '-' is not a number"},
        // Only the elevation is signed: a fall of "-0" and minutes would be below the horizon.
        {"fall below the horizon", "range_m,fall_deg,fall_min\n1,-0,12\n2,1,0\n",
         "t.csv: line 2: fall_deg '-0' is not a number at least 0"},
        {"one row", "range_m,time_s\n1,2\n", "t.csv: a table needs at least two rows"},
    };
    for (const BadTable& c : cases) {
        SCOPED_TRACE(c.name);
        PublishedTable table;
        EXPECT_EQ(Read(table, c.text), c.error);
    }
}

}  // namespace
}  // namespace demarre::engine::ballistics
