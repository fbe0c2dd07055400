// compare --plot draws the chart the workbench's Compare tab draws: one
// builder (CompareChart) over the comparison's table, whether the shells come
// from a catalogue, as the command line reads them, or from a study.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/io/byte_source.h"
#include "engine/study/shell_catalogue.h"
// After engine/core/columns.h (through the catalogue): its ColumnName type
// and sweep.h's ColumnName function cannot be declared in the other order.
#include "chart/compare_chart.h"

namespace demarre::plot {
namespace {

using engine::Quantity;

// Builds comparison tables, hands them to CompareChart and checks the titles, series names and
// points that come back. The helper here compares two charts member by member; the first test
// gives it one chart whose shells were parsed from CSV text and one whose shells are typed
// strings. That test then holds the first chart against literal titles and the table's own
// numbers, so a mistake common to both routes still shows. The second test skips the evaluator and
// passes in a hand-made table with gaps.
void ExpectSameChart(const ChartData& a, const ChartData& b) {
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.xTitle, b.xTitle);
    EXPECT_EQ(a.yTitle, b.yTitle);
    EXPECT_EQ(a.legend, b.legend);
    ASSERT_EQ(a.series.size(), b.series.size());
    for (std::size_t s = 0; s < a.series.size(); ++s) {
        EXPECT_EQ(a.series[s].name, b.series[s].name);
        EXPECT_EQ(a.series[s].x, b.series[s].x);
        EXPECT_EQ(a.series[s].y, b.series[s].y);
        EXPECT_EQ(a.series[s].points, b.series[s].points);
    }
}

TEST(CompareChart, ACatalogueAndAStudyDrawTheSameChart) {
    struct Case {
        const char* name;
        engine::SettingsSection settings;
        Quantity varied;
        const char* fixed;
        const char* values;
        const char* title;
        const char* xTitle;
        const char* yTitle;
    };
    const engine::SettingsSection imperial{
        engine::UnitSystem::imperial, engine::UnitSystem::imperial, {}};
    // Units and K convention differ here, so a title that took its K label from the display units
    // would fail: this case expects mm and m/s beside "(imperial K)".
    const engine::SettingsSection metricWithImperialK{
        engine::UnitSystem::metric, engine::UnitSystem::imperial, {}};
    const Case cases[] = {
        {"strike varied, imperial", imperial, Quantity::strike, "30", "1500:2500:500",
         "thickness perforated against strike at angle 30 deg, by shell (imperial K)",
         "strike (ft/s)", "thickness perforated (in)"},
        {"angle varied, metric units and an imperial K", metricWithImperialK, Quantity::angle,
         "800", "0,30,60",
         "thickness perforated against angle at strike 800 m/s, by shell (imperial K)",
         "angle (deg)", "thickness perforated (mm)"},
    };
    // The header fixes inches and pounds whatever units the case sets, which is why the typed
    // shells below spell out "3 in" and "13 lb". The K factor carries no unit, so its meaning
    // rests on the convention.
    const std::string catalogueText =
        "name,diameter_in,weight_lb,kfactor\n"
        "A-3in HE,3,13,1500\n"
        "B-4in AP,4,33,1700\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shells as `compare --shells` reads them...
        engine::MemorySource source(catalogueText);
        engine::CatalogueOptions read;
        read.units = c.settings.units;
        read.kConvention = engine::KConventionOf(c.settings);
        engine::ShellCatalogue catalogue;
        // An empty string means the catalogue was read; anything else is the error text, and the
        // shells could not be relied on.
        ASSERT_EQ(engine::ReadShellCatalogue(source, "shells.csv", read, catalogue), "");
        engine::CompareSection fromFile;
        fromFile.varied = c.varied;
        fromFile.fixed = c.fixed;
        fromFile.values = c.values;
        fromFile.shells = catalogue.shells;
        // ...and as typed into the Compare tab.
        engine::CompareSection typed = fromFile;
        typed.shells = {{"A-3in HE", "3 in", "13 lb", "1500"},
                        {"B-4in AP", "4 in", "33 lb", "1700"}};

        const engine::CompareTable table = engine::EvaluateCompare(fromFile, c.settings);
        ASSERT_EQ(table.error, "");
        const engine::UnitSystem kConvention = engine::KConventionOf(c.settings);
        const ChartData chart = CompareChart(table, kConvention);
        ExpectSameChart(chart,
                        CompareChart(engine::EvaluateCompare(typed, c.settings), kConvention));

        EXPECT_EQ(chart.title, c.title);
        EXPECT_EQ(chart.xTitle, c.xTitle);
        EXPECT_EQ(chart.yTitle, c.yTitle);
        ASSERT_EQ(chart.series.size(), 2u);
        EXPECT_EQ(chart.series[0].name, "A-3in HE");
        EXPECT_EQ(chart.series[1].name, "B-4in AP");
        for (std::size_t s = 0; s < 2; ++s) {
            // Holds because no shell lacks a thickness in these cases; a gap would shorten x.
            // 1500:2500:500 gives the three points 1500, 2000 and 2500.
            EXPECT_EQ(chart.series[s].x, table.points);
            ASSERT_EQ(chart.series[s].y.size(), 3u);
            // The table is indexed by point and then shell, the chart by shell and then point.
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_EQ(chart.series[s].y[i], table.thickness[i][s]);
            EXPECT_FALSE(chart.series[s].points);  // lines, not markers
        }
    }
}

// A shell's point with no thickness is left out of its line alone.
TEST(CompareChart, APointWithNoThicknessDrawsNothing) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    engine::CompareTable table;
    table.points = {500, 600, 700};
    table.shells = {"a", "b"};
    // One row per point, one column per shell: a reads 10, 20, none and b reads none, 21, 31.
    table.thickness = {{10, none}, {20, 21}, {none, 31}};
    const ChartData chart = CompareChart(table, engine::UnitSystem::metric);
    ASSERT_EQ(chart.series.size(), 2u);
    // x and y must drop the same entry. Shell a loses 700 and b loses 500, while both keep 600; a
    // NaN left in would fail the comparison, since NaN equals nothing.
    EXPECT_EQ(chart.series[0].x, (std::vector<double>{500, 600}));
    EXPECT_EQ(chart.series[0].y, (std::vector<double>{10, 20}));
    EXPECT_EQ(chart.series[1].x, (std::vector<double>{600, 700}));
    EXPECT_EQ(chart.series[1].y, (std::vector<double>{21, 31}));
}

}  // namespace
}  // namespace demarre::plot
