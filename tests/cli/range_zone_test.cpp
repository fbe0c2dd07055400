// demarre-cli range and zone, run as a script runs them: tables in the
// asked units, a fitted form factor, a published table, the zone in words
// and JSON, and every refusal with its status.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/scratch_dir.h"

namespace demarre::testing {
namespace {

// Command lines are built from one shared gun, run through the program, and judged by exit status,
// standard output and standard error. With puts the command first, then the gun, then a test's own
// options; Lines splits the CSV that comes back, while JSON output is parsed and read by key.
// Several tests feed one run's result into the next, so that a range gives an elevation and that
// elevation must give the range again. The table and plot tests write their files to a scratch
// directory, and the last test walks a list of refusals.
const std::vector<std::string> kGun = {"--diameter", "16 in",     "--weight", "2700 lb",
                                       "--muzzle",   "2500 ft/s", "--drag",   "1938"};

// The gun's options are always included, so a test that needs a different gun, or none, must spell
// out its arguments itself.
std::vector<std::string> With(const char* command, std::vector<std::string> rest) {
    std::vector<std::string> args = {command};
    args.insert(args.end(), kGun.begin(), kGun.end());
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

// A final newline adds no empty line: "a\nb\n" gives two lines, so a header and three rows count
// as four.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(RangeCommand, ATableInYardsAndImperialUnits) {
    // Both ends of start:end:step are included: 10000, 20000 and 30000 give three rows under the
    // header.
    const CliRun run =
        RunCli(With("range", {"--ranges", "10000:30000:10000", "--range-units", "yd", "--units",
                              "imperial", "--kfactor", "2400", "--k-units", "metric"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "range_yd,elevation_deg,time_s,strike_ft_s,fall_deg,belt_in,deck_in");
    // The comma is part of the comparison, so the first cell must be exactly 10000 and not merely
    // begin with it.
    EXPECT_EQ(lines[1].substr(0, 6), "10000,");
    EXPECT_EQ(lines[3].substr(0, 6), "30000,");
    // The same rows by elevation give the same ranges back.
    const CliRun json =
        RunCli(With("range", {"--ranges", "20000", "--range-units", "yd", "--json"}));
    ASSERT_EQ(json.status, 0) << json.err;
    const auto object = nlohmann::json::parse(json.out);
    // Neither --form-factor nor --match is given, so this is the default.
    EXPECT_EQ(object["form_factor"], 1.0);
    const double elevation = object["rows"][0]["elevation_deg"];
    // std::to_string keeps six decimals, so the elevation goes back up to 0.0000005 degrees off.
    // The tolerance of 0.01 yd allows for that rounding as well as for the solver's own error.
    const CliRun back = RunCli(With(
        "range", {"--elevations", std::to_string(elevation), "--range-units", "yd", "--json"}));
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_NEAR(nlohmann::json::parse(back.out)["rows"][0]["range_yd"].get<double>(), 20000, 0.01);
}

TEST(RangeCommand, MatchFitsTheFormFactorFirst) {
    // A gun at form factor 0.9 reaches some range at 15°; matching that point
    // from form factor 1 finds 0.9 again.
    const CliRun made =
        RunCli(With("range", {"--form-factor", "0.9", "--elevations", "15", "--json"}));
    ASSERT_EQ(made.status, 0) << made.err;
    const double range = nlohmann::json::parse(made.out)["rows"][0]["range_m"];
    // A match is written range=elevation, here the range just found, in metres, against 15
    // degrees. The table's own range of 1000 plays no part in the fit.
    const CliRun fitted = RunCli(
        With("range", {"--match", std::to_string(range) + "=15", "--ranges", "1000", "--json"}));
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    EXPECT_NEAR(nlohmann::json::parse(fitted.out)["form_factor"].get<double>(), 0.9, 1e-6);
    // The fitted value is also told on standard error, which leaves standard output as JSON that
    // can be parsed.
    EXPECT_NE(fitted.err.find("form factor 0.9"), std::string::npos) << fitted.err;
}

TEST(ZoneCommand, InWordsAndAsJson) {
    // Each plate carries its own unit, so no --units is needed for the inches. The same list
    // serves both the words and the JSON run.
    const std::vector<std::string> plates = {"--kfactor", "2400", "--belt",        "12 in",
                                             "--deck",    "5 in", "--range-units", "yd"};
    CliRun run = RunCli(With("zone", plates));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 12), "immune from ") << run.out;
    std::vector<std::string> json = plates;
    json.push_back("--json");
    run = RunCli(With("zone", json));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto object = nlohmann::json::parse(run.out);
    EXPECT_TRUE(object["immune"].get<bool>());
    // A zone exists only while the inner limit lies below the outer one.
    EXPECT_LT(object["inner_limit_yd"].get<double>(), object["outer_limit_yd"].get<double>());
    EXPECT_TRUE(object.contains("inner_strike_m_s") && object.contains("outer_fall_deg"));
    // Thin plates: the limits cross.
    run = RunCli(With(
        "zone", {"--kfactor", "2400", "--belt", "200", "--deck", "50", "--range-units", "yd"}));
    ASSERT_EQ(run.status, 0) << run.err;
    // rfind from position 0 can match only at the start, so this is a prefix test; the distance
    // that follows is left open.
    EXPECT_EQ(run.out.rfind("no immune zone: the belt is perforated out to ", 0), 0u) << run.out;
}

TEST(RangeCommand, ATablePublishedInsteadOfTheGun) {
    const ScratchDir dir;
    const std::string path = dir / "table.csv";
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(
        "range_yd,elevation_deg,fall_deg,fall_min,time_s,strike_ft_s\n"
        "10000,5,6,30,15,1900\n20000,13,18,0,36,1550\n30000,25,33,0,62,1480\n",
        file);
    // Closing flushes the buffered text; the program would otherwise be run on a file that may
    // still be empty.
    std::fclose(file);
    // No muzzle velocity, drag or --ranges is given: the rows come from the table, one line for
    // each of its three ranges.
    const CliRun run = RunCli({"range", "--table", path, "--range-units", "yd", "--diameter",
                               "16 in", "--weight", "2700 lb", "--kfactor", "2400"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u);
    // Strike comes out in metres per second: 1900 ft/s times 0.3048 is 579.12. The prefix is 18
    // characters long, so the fall angle starts at index 18, and std::stod stops at the comma
    // after it.
    EXPECT_EQ(lines[1].substr(0, 18), "10000,5,15,579.12,");
    // 6°30' read through radians.
    EXPECT_NEAR(std::stod(lines[1].substr(18)), 6.5, 1e-12);
    // The table ends at 30000 yd. A range past it is refused, not extrapolated, and no partial
    // output appears.
    const CliRun past =
        RunCli({"range", "--table", path, "--range-units", "yd", "--ranges", "31000"});
    EXPECT_EQ(past.status, 1);
    EXPECT_EQ(past.out, "");
    EXPECT_NE(past.err.find("range 31,000 yd lies outside the table (10,000 yd to 30,000 yd)"),
              std::string::npos)
        << past.err;
}

#ifdef DEMARRE_HAS_PLOT
// Both charts are drawn (exit 0, nothing on standard output changed by the
// plot); the zone's carries its verdict, the plates and the shaded zone.
TEST(RangeCommand, PlotsOfTheTableAndTheZone) {
    const ScratchDir dir;
    // Under imperial units the bare plate thicknesses below are inches, while --k-units keeps the
    // 2400 metric.
    const std::vector<std::string> imperial = {"--range-units", "yd",   "--units",   "imperial",
                                               "--kfactor",     "2400", "--k-units", "metric"};
    const auto with = [&](const char* command, std::vector<std::string> rest) {
        std::vector<std::string> args = With(command, imperial);
        args.insert(args.end(), rest.begin(), rest.end());
        return args;
    };
    // The same table without --plot, as the reference for standard output.
    const CliRun plain = RunCli(with("range", {"--ranges", "10000:30000:5000"}));
    const CliRun range =
        RunCli(with("range", {"--ranges", "10000:30000:5000", "--plot", dir / "range.svg"}));
    ASSERT_EQ(range.status, 0) << range.err;
    EXPECT_EQ(range.out, plain.out);
    const std::string rangeChart = ReadWholeFile(dir / "range.svg");
    // The SVG keeps its labels as text, so titles and legend entries can be searched for directly.
    for (const char* text : {"<svg", "range (yd)", "thickness perforated (in)", "belt perforated"})
        EXPECT_NE(rangeChart.find(text), std::string::npos) << text;

    const CliRun zone =
        RunCli(with("zone", {"--belt", "12", "--deck", "6", "--plot", dir / "zone.svg"}));
    ASSERT_EQ(zone.status, 0) << zone.err;
    // The exact sentence is compared because the chart must carry the same verdict, which is
    // searched for below.
    EXPECT_EQ(zone.out, "immune from 30,363 yd to 33,890 yd\n");
    const std::string zoneChart = ReadWholeFile(dir / "zone.svg");
    for (const char* text :
         {"immune from 30,363 yd to 33,890 yd", "immune zone", "belt 12 in", "deck 6 in"})
        EXPECT_NE(zoneChart.find(text), std::string::npos) << text;

    // Without a zone there is nothing to shade.
    const CliRun none =
        RunCli(with("zone", {"--belt", "8", "--deck", "4", "--plot", dir / "none.png"}));
    ASSERT_EQ(none.status, 0) << none.err;
    // These eight bytes are the PNG signature: the file name's extension chooses the format.
    EXPECT_EQ(ReadWholeFile(dir / "none.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    // A chart that cannot be written fails the run, even though the zone itself could be worked
    // out.
    EXPECT_EQ(
        RunCli(with("zone", {"--belt", "8", "--deck", "4", "--plot", "/nonexistent/dir/z.svg"}))
            .status,
        1);
}
#endif

// One command line that must be turned down, and how.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;  // part of standard error
};

TEST(RangeCommand, RefusalsNameTheQuantity) {
    // Status 1 goes with a value that was read but cannot be used, status 2 with a fault in the
    // command line itself, such as a missing or unknown option. That is why the unit in "5 mm"
    // gives 1 but --range-units ft gives 2. Cases that spoil one of the gun's options write the
    // gun out in full, since With would pass that option twice. The message for 100 km stops at
    // the comma because the maximum range, a computed number, comes next.
    const Refusal cases[] = {
        {"muzzle 0",
         {"range", "--diameter", "406", "--weight", "1225", "--muzzle", "0", "--drag", "G1",
          "--ranges", "1000"},
         1,
         "muzzle velocity must be positive and finite (got 0 m/s)"},
        {"weight negative",
         {"range", "--diameter", "406", "--weight", "-1", "--muzzle", "700", "--drag", "G1",
          "--ranges", "1000"},
         1,
         "weight must be positive and finite (got -1 kg)"},
        {"form factor 0",
         {"range", "--diameter", "406", "--weight", "1225", "--muzzle", "700", "--drag", "G1",
          "--form-factor", "0", "--ranges", "1000"},
         1,
         "form factor must be positive and finite (got 0)"},
        {"past the maximum", With("range", {"--ranges", "100 km"}), 1,
         "range 100,000 m is past the maximum range, "},
        {"unknown drag",
         {"range", "--diameter", "406", "--weight", "1225", "--muzzle", "700", "--drag", "G9",
          "--ranges", "1000"},
         1,
         "drag: unknown table 'G9'"},
        {"missing drag file",
         {"range", "--diameter", "406", "--weight", "1225", "--muzzle", "700", "--drag",
          "/nonexistent.csv", "--ranges", "1000"},
         1,
         "drag: cannot open /nonexistent.csv"},
        {"range unit", With("range", {"--ranges", "5 mm"}), 1,
         "range: unknown unit 'mm' (m, km, yd or nmi)"},
        {"no ranges", With("range", {}), 2, "give --ranges or --elevations"},
        {"bad range units", With("range", {"--ranges", "1", "--range-units", "ft"}), 2,
         "--range-units must be m, km, yd or nmi"},
        {"zone without K", With("zone", {"--belt", "300", "--deck", "100"}), 2, "give --kfactor"},
        {"unknown option", With("range", {"--speed", "3"}), 2, "--speed"},
    };
    for (const Refusal& c : cases) {
        // Names the case in each failure, since all of them share the same checks.
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refused run must leave standard output empty, so that a script reading it never takes
        // in half a table.
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace demarre::testing
