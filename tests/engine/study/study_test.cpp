#include "engine/study/study.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/fit/fit_file.h"
#include "tests/support/scratch_dir.h"

namespace demarre::engine {
namespace {

TEST(EvaluateSolve, AnswersInTheSolvedRowsUnit) {
    SolveSection solve;  // the classic defaults, solving the strike
    SettingsSection settings;
    SolveView view = EvaluateSolve(solve, settings);
    ASSERT_TRUE(view.solved) << view.result;
    EXPECT_EQ(view.result, "strike 973.836 m/s");
    EXPECT_EQ(view.answerText, "973.836");
    EXPECT_FALSE(view.working.empty());
    EXPECT_TRUE(view.warnings.empty());

    solve.rows[Index(Quantity::strike)].unit = Unit::foot_per_second;
    view = EvaluateSolve(solve, settings);
    EXPECT_EQ(view.result, "strike 3195 ft/s");
    EXPECT_NEAR(view.answer, 973.836291959284 / 0.3048, 1e-9);
}

TEST(EvaluateSolve, NamesTheFieldThatCannotBeUsed) {
    struct Case {
        Quantity field;
        const char* text;
        const char* result;
    } const cases[] = {
        {Quantity::diameter, "abc", "Diameter: 'abc' is not a number"},
        {Quantity::diameter, "  ", "Diameter: is empty"},
        {Quantity::weight, "3 mm", "Weight: 'mm' is a unit of length, not of mass"},
        {Quantity::weight, "0", "weight must be positive and finite (got 0 kg)"},
        {Quantity::angle, "90", "angle must be at least 0° and below 90° (got 90 deg)"},
        {Quantity::kfactor, "2400 kg", "K factor: takes no unit (got 'kg')"},
    };
    for (const Case& c : cases) {
        SolveSection solve;
        solve.rows[Index(c.field)].text = c.text;
        const SolveView view = EvaluateSolve(solve, {});
        EXPECT_FALSE(view.solved) << c.text;
        EXPECT_EQ(view.result, c.result);
        for (const Quantity q : kAllQuantities)
            EXPECT_EQ(view.fieldErrors[Index(q)].empty(), q != c.field)
                << c.text << " " << Info(q).name;
    }
}

TEST(EvaluateSolve, ReportsNoAngleAndABadExponentWithoutAField) {
    SolveSection solve;
    solve.unknown = Quantity::angle;
    solve.rows[Index(Quantity::strike)].text = "500";
    SolveView view = EvaluateSolve(solve, {});
    EXPECT_EQ(view.result, "no angle: the plate is not perforated even at 0°");

    SettingsSection settings;
    settings.exponents.diameter = "-1";
    view = EvaluateSolve(SolveSection{}, settings);
    EXPECT_EQ(view.result, "the diameter exponent must be positive and finite (got -1)");
    EXPECT_EQ(view.exponentError, view.result);
}

TEST(EvaluateSolve, WarnsOutsideTheClassicRanges) {
    SolveSection solve;
    solve.rows[Index(Quantity::diameter)] = {"16 in", Unit::millimetre};
    const SolveView view = EvaluateSolve(solve, {});
    ASSERT_EQ(view.warnings.size(), 2u);  // the diameter, and the strike it gives
    EXPECT_NE(view.warnings[0].find("diameter 406.4 mm is outside the classic range"),
              std::string::npos);
}

TEST(EvaluateSweep, TheTableIsTheSweepsCsvAndTheChartHasALinePerSecondValue) {
    SweepSection sweep;  // thickness against strike 500:1000:50, at angles 0, 30, 45
    sweep.vary[0].values = "500:1000:250";
    SweepTable table = EvaluateSweep(sweep, {}, 1000);
    ASSERT_EQ(table.error, "");
    EXPECT_EQ(
        table.csv.substr(0, table.csv.find('\n')),
        "diameter_mm,weight_kg,angle_deg,thickness_mm,kfactor_metric,strike_m_s,status,warnings");
    EXPECT_EQ(std::count(table.csv.begin(), table.csv.end(), '\n'), 1 + 3 * 3);
    EXPECT_NE(table.csv.find("\n57,3.14,30,"), std::string::npos);
    ASSERT_EQ(table.lineNames,
              (std::vector<std::string>{"angle 0 deg", "angle 30 deg", "angle 45 deg"}));
    ASSERT_EQ(table.lines[0].size(), 3u);
    EXPECT_EQ(table.lines[0][0].first, 500);
    EXPECT_EQ(table.x, Quantity::strike);
    EXPECT_EQ(table.y, Quantity::thickness);

    sweep.wide = true;
    table = EvaluateSweep(sweep, {}, 1000);
    EXPECT_EQ(table.csv.substr(0, table.csv.find('\n')),
              "strike_m_s,angle_deg=0,angle_deg=30,angle_deg=45");
    EXPECT_EQ(EvaluateSweep(sweep, {}, 8).error.substr(0, 15), "more than 8 poi");
}

TEST(EvaluateSweep, NamesTheFixedValueOrTheAxisAtFault) {
    SweepSection sweep;
    sweep.values[Index(Quantity::weight)] = "3 kgs";
    SweepTable table = EvaluateSweep(sweep, {}, 1000);
    EXPECT_EQ(table.error, "Weight: unknown unit 'kgs'");
    EXPECT_EQ(table.field, Quantity::weight);

    sweep = {};
    sweep.vary[1].values = "0:30:-5";
    table = EvaluateSweep(sweep, {}, 1000);
    EXPECT_NE(table.error.find("angle"), std::string::npos) << table.error;
    EXPECT_FALSE(table.field);

    sweep = {};
    sweep.unknown = Quantity::strike;  // which is varied: nothing is left to solve
    EXPECT_FALSE(EvaluateSweep(sweep, {}, 1000).error.empty());
}

TEST(EvaluateCompare, BlankFieldsTakeTheCommonValues) {
    CompareSection compare;
    compare.values = "973.836291959284";
    compare.shells = {{"classic", "", "", ""}, {"heavier", "", "6.28", ""}, {"", "", "0", ""}};
    CompareTable table = EvaluateCompare(compare, {});
    EXPECT_EQ(table.error, "shell 'Shell 3' Weight: weight must be positive and finite (got 0 kg)");

    compare.shells.pop_back();
    table = EvaluateCompare(compare, {});
    ASSERT_EQ(table.error, "");
    ASSERT_EQ(table.thickness.size(), 1u);
    EXPECT_NEAR(table.thickness[0][0], 114, 114 * 1e-13);
    // Twice the weight at the same strike: thickness times (√2)^(1/0.7).
    EXPECT_NEAR(table.thickness[0][1], 114 * std::pow(std::sqrt(2.0), 1 / 0.7), 1e-9);
}

TEST(EvaluateCompare, VariesTheAngleAtAFixedStrikeAndWritesCsv) {
    CompareSection compare;
    compare.varied = Quantity::angle;
    compare.fixed = "973.836291959284";
    compare.values = "0,89.9999999,60";
    compare.shells = {{"a, b", "", "", ""}};
    SettingsSection settings;
    const CompareTable table = EvaluateCompare(compare, settings);
    ASSERT_EQ(table.error, "");
    const std::string csv = CompareCsv(table);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "angle_deg,\"thickness_mm=a, b\"");
    EXPECT_NE(csv.find("\n0,114"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n60,"), std::string::npos) << csv;

    compare.fixed = "";
    EXPECT_EQ(EvaluateCompare(compare, settings).error, "common Strike velocity: is empty");
    // 1001 values × 2000 shells is more than the 2,000,000 cells held.
    CompareSection wide = compare;
    wide.fixed = "800";
    wide.values = "0:10:0.01";
    wide.shells.assign(2000, Shell{});
    EXPECT_EQ(EvaluateCompare(wide, settings).error,
              "the comparison has 2000 shells × 1001 values, more than 2000000 cells: compare "
              "fewer shells or "
              "values");
    wide.shells.resize(1998);
    EXPECT_EQ(EvaluateCompare(wide, settings).error, "");

    compare.fixed = "800";
    compare.values = "0:10:-1";
    EXPECT_NE(EvaluateCompare(compare, settings).error.find("angle: the step"), std::string::npos)
        << EvaluateCompare(compare, settings).error;
}

// The file a study names is read only when it is a regular file, and read
// without claiming room for more rows than it holds.
TEST(EvaluateFit, RefusesWhatIsNoRegularFileAndReservesNothingUnread) {
    const demarre::testing::ScratchDir scratch;
    const std::string& dir = scratch.Path();
    ASSERT_EQ(::mkfifo((dir + "/shots.csv").c_str(), 0600), 0);
    const std::string sparse = dir + "/sparse.csv";
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const std::string header = "diameter,weight,angle,thickness,strike\n57,3.14,0,114,973.8\n";
        ASSERT_EQ(::write(fd, header.data(), header.size()), static_cast<ssize_t>(header.size()));
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);  // 1 TiB of holes
        ::close(fd);
    }
    struct Case {
        const char* name;
        std::string csv;
        std::string error;
    } const cases[] = {
        {"fifo", "shots.csv", "cannot open " + dir + "/shots.csv: not a regular file"},
        {"directory", ".", "cannot open " + dir + "/.: not a regular file"},
        {"nul_in_the_name", std::string("\0abc", 4),
         "cannot open " + dir + "/" + std::string("\0abc", 4) + ": the name holds a NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitSection fit;
        fit.csv = c.csv;
        EXPECT_EQ(EvaluateFit(fit, SettingsSection{}, dir).error, c.error);
    }
    FitSection fit;
    fit.csv = "sparse.csv";
    const FitView view = EvaluateFit(fit, SettingsSection{}, dir);
    EXPECT_NE(view.error.find("sparse.csv: line 3"), std::string::npos) << view.error;
}

// A window reads on a thread of its own, following the bytes read and
// stopping the read when asked: within one block, with no fit.
TEST(EvaluateFit, PostsItsProgressAndStopsWhenAsked) {
    std::string csv = "diameter,weight,thickness,strike\n";
    for (int i = 0; i < 2000; ++i)
        csv +=
            "57,3.14," + std::to_string(100 + i % 50) + "," + std::to_string(900 + i % 70) + "\n";
    const demarre::testing::ScratchDir scratch;
    FitSection fit;
    fit.csv = scratch.Write("shots.csv", csv);

    ReadWatch watch;
    FitView view = EvaluateFit(fit, SettingsSection{}, {}, &watch);
    ASSERT_TRUE(view.error.empty()) << view.error;
    EXPECT_FALSE(view.cancelled);
    EXPECT_EQ(view.result.rowsUsed, 2000);
    EXPECT_EQ(watch.fileSize.load(), static_cast<std::int64_t>(csv.size()));
    EXPECT_EQ(watch.bytesRead.load(), static_cast<std::int64_t>(csv.size()));
    ASSERT_TRUE(view.table);
    EXPECT_EQ(view.table->RowsKept(), 2000);

    ReadWatch stopped;
    stopped.stop = true;
    view = EvaluateFit(fit, SettingsSection{}, {}, &stopped);
    EXPECT_TRUE(view.cancelled);
    EXPECT_EQ(view.error, "reading " + fit.csv + " was cancelled");
    EXPECT_TRUE(view.report.empty() && view.residuals.empty() && !view.table);
    EXPECT_EQ(stopped.bytesRead.load(), 0);

    // Stopped after the first row, the read ends within the block it is in.
    ReadWatch midway;
    MemorySource memory(csv, 100);
    WatchedSource source(memory, midway);
    FitTable table(UnitSystem::metric);
    int rows = 0;
    const std::string error = StreamFitCsv(
        source, "shots.csv", table, [](std::int64_t, const std::string&) {},
        [&](const FitRow&) {
            ++rows;
            midway.stop = true;
        });
    EXPECT_NE(error.find("shots.csv: cannot read the input"), std::string::npos) << error;
    EXPECT_LT(rows, 10);
    EXPECT_LT(midway.bytesRead.load(), 200 + 100);
}

}  // namespace
}  // namespace demarre::engine
