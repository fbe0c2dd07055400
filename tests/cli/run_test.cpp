// demarre-cli run: a study saved by the workbench, replayed from a script.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/cli/run_cli.h"

namespace demarre::testing {
namespace {

const std::string kStudy = DEMARRE_EXAMPLES "/study.demarre.json";

std::string Temporary(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Run, WritesTheSweepAndTheComparisonOfAStudy) {
    const CliRun sweep = RunCli({"run", kStudy});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_EQ(sweep.err, "");
    EXPECT_EQ(sweep.out.substr(0, sweep.out.find('\n')),
              "diameter_mm,weight_kg,angle_deg,thickness_mm,kfactor,strike_m_s,status");
    // strike 400:1000:50 (13 values, slowest) by angle 0,30,45.
    EXPECT_EQ(std::count(sweep.out.begin(), sweep.out.end(), '\n'), 1 + 13 * 3);
    EXPECT_NE(sweep.out.find("\n57,3.14,45,"), std::string::npos);

    const CliRun compare = RunCli({"run", kStudy, "--table", "compare"});
    ASSERT_EQ(compare.status, 0) << compare.err;
    EXPECT_EQ(compare.out.substr(0, compare.out.find('\n')),
              "strike_m_s,thickness_mm=57 mm AP,thickness_mm=75 mm APC,thickness_mm=88 mm APCBC");
    EXPECT_EQ(std::count(compare.out.begin(), compare.out.end(), '\n'), 1 + 13);

    const std::string path = ::testing::TempDir() + "run_output.csv";
    const CliRun toFile = RunCli({"run", kStudy, "-o", path});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(Slurp(path), sweep.out);
    std::remove(path.c_str());
}

TEST(Run, RefusesWhatItCannotUse) {
    const std::string head = R"({"format": "demarre-scenario", "version": )";
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* errPart;
    } cases[] = {
        {"missing file", {"run", "/nonexistent/study.demarre.json"}, 1, "No such file"},
        {"not JSON", {"run", Temporary("bad.json", "{\"format\"")}, 1, "not valid JSON"},
        {"newer", {"run", Temporary("new.json", head + "3}")}, 1, "newer than this program reads"},
        {"bad fixed value",
         {"run", Temporary("value.json", head + R"(1, "sweep": {"values": {"weight": "3 kgs"}}})")},
         1,
         "sweep: Weight: unknown unit 'kgs'"},
        {"nothing left to solve",
         {"run", Temporary("unknown.json", head + R"(1, "sweep": {"unknown": "strike"}})")},
         3,
         "sweep: "},
        {"bad compare",
         {"run", Temporary("compare.json", head + R"(1, "compare": {"values": "5:1:1"}})"),
          "--table", "compare"},
         1,
         "compare: strike:"},
        {"unknown table", {"run", kStudy, "--table", "fit"}, 2, "--table"},
        {"no file", {"run"}, 2, "FILE is required"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << c.name << ": " << run.err;
    }
}

}  // namespace
}  // namespace demarre::testing
