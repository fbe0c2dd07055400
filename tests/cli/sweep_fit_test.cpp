// demarre-cli sweep and fit, run as a script runs them: the tables, a sweep
// fitted straight back, skipped rows, residuals, charts and exit statuses.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/scratch_dir.h"

namespace demarre::testing {
namespace {

// Runs the sweep and fit commands through RunCli and checks their tables, reports, messages, files
// and exit statuses. The two are tied together by feeding a sweep's output to fit, which must
// recover the constants the sweep was made with, and by comparing paired sweep points with single
// runs of solve. Files go to one scratch directory that the tests share through TempPath, so names
// must not clash unless a test removes or overwrites its own. The chart tests are built only when
// DEMARRE_HAS_PLOT is defined, and some runs use a full disk to reach the failure paths.
std::vector<std::string> Sweep(std::vector<std::string> rest) {
    std::vector<std::string> args = {"sweep", "--diameter", "57",  "--weight",
                                     "3.14",  "--kfactor",  "2400"};
    // Angle, thickness and strike are still open at this point, so the caller has to fix or vary
    // exactly two of them for the sweep to have one unknown.
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

// Splits at line feeds and drops them. A final newline adds no extra entry, a blank line in the
// middle is kept as an empty string, and empty text gives no lines, so the sizes checked below
// count real rows.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A file name under the test's own temporary directory.
std::string TempPath(const std::string& name) {
    // Made on the first call and kept until the program ends, so two calls with the same name give
    // the same path. The tests rely on this to write a file and find it again.
    static const ScratchDir dir;
    return dir / name;
}

// Status 2 covers ranges and options that make no sense together, 3 the wrong number of unknowns,
// and 1 a bad value or a file that cannot be written.
TEST(SweepCommand, ExitStatuses) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
    };
    // In grid_beyond_64_bits the axes have 2^32 and 2^32 + 1 values. Their product is 2^64 + 2^32,
    // which would wrap to 2^32 in 64-bit arithmetic and look like an acceptable size. The wide
    // case asks for 100001 angles, each of which would need its own column.
    const Case cases[] = {
        {"solves_thickness", Sweep({"--angle", "0", "--vary", "strike=400:1000:200"}), 0},
        {"zero_step", Sweep({"--angle", "0", "--vary", "strike=400:1000:0"}), 2},
        {"step_away_from_stop", Sweep({"--angle", "0", "--vary", "strike=1000:400:100"}), 2},
        {"malformed_range", Sweep({"--angle", "0", "--vary", "strike=400:1000"}), 2},
        {"three_axes",
         Sweep({"--vary", "strike=400", "--vary", "angle=0", "--vary", "thickness=50"}), 2},
        {"given_and_varied", Sweep({"--angle", "0", "--vary", "kfactor=2000,2400"}), 2},
        {"wide_with_one_axis", Sweep({"--angle", "0", "--vary", "strike=400", "--wide"}), 2},
        {"plot_of_unknown_format",
         Sweep({"--angle", "0", "--vary", "strike=400", "--plot", "chart.pdf"}), 2},
        {"no_vary", Sweep({"--angle", "0"}), 2},
        {"two_unknowns", {"sweep", "--diameter", "57", "--vary", "strike=400"}, 3},
        {"nothing_to_solve", Sweep({"--vary", "strike=400", "--thickness", "50", "--angle", "0"}),
         3},
        {"unit_of_the_wrong_kind", Sweep({"--angle", "0", "--vary", "strike=400kg:500:50"}), 1},
        {"invalid_fixed_value", Sweep({"--vary", "strike=400", "--angle", "90"}), 1},
        {"unwritable_output",
         Sweep({"--angle", "0", "--vary", "strike=400", "-o", "/nonexistent/dir/out.csv"}), 1},
        {"grid_beyond_64_bits",
         {"sweep", "--weight", "3.14", "--kfactor", "2400", "--angle", "0", "--vary",
          "strike=1:4294967296:1", "--vary", "diameter=1:4294967297:1", "--plot", "chart.svg"},
         2},
        {"wide_beyond_its_columns",
         Sweep({"--vary", "strike=400:500:100", "--vary", "angle=0:100000:1", "--wide"}), 2},
    };
    for (const Case& c : cases) {
        // Adds the case name to the messages of this pass, since one test covers the whole table.
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // A failure must say something on standard error. Success is left open, because a sweep
        // that works may still print notes there.
        if (c.status != 0) {
            EXPECT_NE(run.err, "");
        }
    }
}

// A name that is no quantity is shown as typed, escaped.
TEST(SweepCommand, NamesAnUnknownQuantityAsTyped) {
    // The text before the equals sign is taken as the quantity's name. Here it is a terminal
    // sequence that would clear the screen if it were echoed raw.
    const CliRun run = RunCli(Sweep({"--angle", "0", "--vary", "\x1b[2J=1:2:1"}));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    // Escaped once: the escape byte shows as \e, not as \\e.
    EXPECT_NE(run.err.find("unknown quantity '\\e[2J'"), std::string::npos) << run.err;
    // The capital S must survive: the message quotes what was typed, not a lowercased form used
    // for the lookup.
    const CliRun upper = RunCli(Sweep({"--angle", "0", "--vary", "Speed=1:2:1"}));
    EXPECT_NE(upper.err.find("unknown quantity 'Speed'"), std::string::npos) << upper.err;
}

// Covers mixed units on input, the long table, and the wide table written to a file.
TEST(SweepCommand, TableInTheUnitsAsked) {
    // Thickness is the one quantity not given, so it is solved for at each point. Units can be
    // written on the individual values of a range or list, and a bare number such as 57 takes the
    // default.
    const CliRun run =
        RunCli({"sweep", "--weight", "3.14", "--kfactor", "2400", "--angle", "30", "--vary",
                "strike=1500ft/s:2500ft/s:250ft/s", "--vary", "diameter=57,3in"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // A header, then five strikes by two diameters. The stop of a range is included: 1500, 1750,
    // 2000, 2250 and 2500.
    ASSERT_EQ(lines.size(), 1u + 5 * 2);
    EXPECT_EQ(
        lines[0],
        "diameter_mm,weight_kg,angle_deg,thickness_mm,kfactor_metric,strike_m_s,status,warnings");
    // The first --vary changes slowest; 1500 ft/s is 457.2 m/s and 3 in is 76.2 mm.
    EXPECT_EQ(lines[1].substr(0, 11), "57,3.14,30,");
    // The commas on both sides make the match cover whole cells, so 457.2 cannot be found inside a
    // longer number.
    EXPECT_NE(lines[1].find(",2400,457.2,"), std::string::npos) << lines[1];
    // The second row has moved on to the second diameter while the strike is still the first one.
    EXPECT_EQ(lines[2].substr(0, 12), "76.2,3.14,30");
    // The last row, with 2500 ft/s converted to 762 m/s.
    EXPECT_NE(lines[10].find(",2400,762,"), std::string::npos) << lines[10];

    // With --units imperial a bare 3 is in inches and a bare strike in ft/s, while values with a
    // unit are converted: 57 mm becomes 57 / 25.4 = 2.2440944881889764 in. In wide form the first
    // --vary gives the rows and the second the columns.
    const CliRun imperial =
        RunCli({"sweep", "--units", "imperial", "--weight", "3.14kg", "--kfactor", "2400",
                "--angle", "30", "--vary", "strike=1500:2500:500", "--vary", "diameter=57mm,3",
                "--wide", "-o", TempPath("wide.csv")});
    ASSERT_EQ(imperial.status, 0) << imperial.err;
    // With -o the table goes only to the file, so a script that also reads standard output gets
    // nothing mixed in.
    EXPECT_EQ(imperial.out, "");
    const std::vector<std::string> wide = Lines(ReadWholeFile(TempPath("wide.csv")));
    // One header and one row for each of the strikes 1500, 2000 and 2500.
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[0], "strike_ft_s,diameter_in=2.2440944881889764,diameter_in=3");
    EXPECT_EQ(wide[3].substr(0, 5), "2500,");
}

// The angle is solved for over four points. A weight of 0 is refused at both strikes. With 3 kg
// the plate needs about 560 m/s at 0°, so 300 has no angle and 600 has one.
TEST(SweepCommand, PointsWithoutAnswerKeepTheSweepGoing) {
    const CliRun run = RunCli({"sweep", "--diameter", "57", "--kfactor", "2400", "--thickness",
                               "50", "--vary", "weight=0,3", "--vary", "strike=300,600"});
    // Points that fail do not change the exit status: they are reported in their rows and counted
    // on standard error.
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u);
    // The solved column, angle, is left empty and the reason goes in the status column, so the row
    // keeps its number of cells.
    EXPECT_EQ(lines[1], "57,0,,50,2400,300,weight must be positive and finite (got 0 kg),");
    EXPECT_EQ(lines[3], "57,3,,50,2400,300,no angle: the plate is not perforated even at 0°,");
    EXPECT_EQ(lines[4].substr(lines[4].size() - 2),
              ",,");  // solved, in range: empty status and warnings
    // Two points fail for the weight and one for the angle.
    EXPECT_NE(run.err.find("3 of 4 points have no answer"), std::string::npos);
}

TEST(SweepCommand, PairedPointsAreTheSingleSolves) {
    // Used for the sweep and for each single solve, so that the two differ only in how strike and
    // angle are given.
    const std::vector<std::string> fixed = {"--units",  "imperial", "--diameter", "16in",
                                            "--weight", "2700lb",   "--kfactor",  "1500"};
    // With --zip the first strike goes with the first angle and so on, which makes three points
    // instead of nine. The unit after the last angle does not stop the bare 5 and 13 from being
    // read as degrees.
    std::vector<std::string> args = {"sweep",  "--vary",           "strike=2100,1800,1600",
                                     "--vary", "angle=5,13,26deg", "--zip"};
    args.insert(args.end(), fixed.begin(), fixed.end());
    const CliRun sweep = RunCli(args);
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    std::istringstream lines(sweep.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line,
              "diameter_in,weight_lb,angle_deg,thickness_in,kfactor_imperial,strike_ft_s,status,"
              "warnings");
    // A 16 in shell lies outside the classic ranges: every point says so.
    const std::string warnings =
        "diameter outside 0.787402 to 9.44882 in; weight outside 0.440925 to 440.925 lb; "
        "thickness outside 0.787402 to 11.811 in";
    // Kept as text because each string serves both as an argument and as the cell expected in the
    // table.
    const char* const pairs[][2] = {{"2100", "5"}, {"1800", "13"}, {"1600", "26"}};
    for (const auto& pair : pairs) {
        std::vector<std::string> one = {"solve", "--strike", pair[0], "--angle", pair[1], "--json"};
        one.insert(one.end(), fixed.begin(), fixed.end());
        const CliRun single = RunCli(one);
        // Skips the nine characters of the key, its colon and the space. The number is then cut
        // out as text up to the next comma, so the comparison below is digit for digit, with no
        // tolerance.
        const std::size_t at = single.out.find("\"value\": ") + 9;
        const std::string value = single.out.substr(at, single.out.find(',', at) - at);
        // Fatal, because a missing row would leave nothing meaningful to compare for this pair or
        // the next.
        ASSERT_TRUE(std::getline(lines, line));
        // The two commas before the warnings enclose the empty status. The warnings do not name K:
        // 1500 lies within the plausible imperial range.
        EXPECT_EQ(line, std::string("16,2700,") + pair[1] + "," + value + ",1500," + pair[0] +
                            ",," + warnings);
    }
    // Reads past the last pair to show that no unpaired points follow.
    EXPECT_FALSE(std::getline(lines, line));

    // Lists of different lengths are refused as a usage error, with both counts named, rather than
    // cut to the shorter one.
    const CliRun uneven =
        RunCli({"sweep", "--vary", "strike=900,800", "--vary", "angle=0,10,20", "--zip",
                "--diameter", "57", "--weight", "3.14", "--kfactor", "2400"});
    EXPECT_EQ(uneven.status, 2);
    EXPECT_NE(uneven.err.find("paired quantities need as many values each: strike has 2, angle 3"),
              std::string::npos);
    // Pairing needs a second quantity, so --zip with one --vary is also a usage error.
    EXPECT_EQ(RunCli({"sweep", "--vary", "strike=900,800", "--zip", "--diameter", "57", "--weight",
                      "3.14", "--kfactor", "2400", "--angle", "0"})
                  .status,
              2);
}

// Nine diameters by four angles at one weight and one thickness. Only the diameter exponent is
// freed, as the other two quantities do not vary and could not be fitted.
TEST(FitCommand, FitsASweepStraightBack) {
    const CliRun sweep = RunCli({"sweep", "--units", "imperial", "--weight", "3.14kg", "--kfactor",
                                 "1700", "--k-units", "imperial", "--thickness", "4", "--vary",
                                 "diameter=40mm:120mm:10mm", "--vary", "angle=0:60:20"});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    // The sweep's standard output is passed on unchanged as standard input, which fit reads when
    // the file is "-". It therefore has to understand the sweep's own column names and its empty
    // status and warnings cells.
    const CliRun fit = RunCli({"fit", "-", "--units", "imperial", "--k-units", "imperial", "--free",
                               "diameter", "--json"},
                              sweep.out);
    ASSERT_EQ(fit.status, 0) << fit.err;
    // Shortest decimals read back exactly, so the fit returns K and D to rounding.
    const std::string& out = fit.out;
    // Finds the first place where the key appears and steps over its two quotes, the colon and the
    // space, hence the 4. For diameter that first place must be the exponent, not the true under
    // "fitted".
    const auto number = [&](const std::string& key) {
        const std::size_t at = out.find("\"" + key + "\": ");
        EXPECT_NE(at, std::string::npos) << key;
        return std::stod(out.substr(at + key.size() + 4));
    };
    // K has passed through a fit and comes back with rounding error, so a small tolerance is
    // allowed, as for D on the next line.
    EXPECT_NEAR(number("kfactor"), 1700, 1e-9);
    EXPECT_NEAR(number("diameter"), 0.75, 1e-12);
    // Compared exactly, because a fixed exponent is reported as it was set and not computed.
    EXPECT_EQ(number("thickness"), 0.7);
    EXPECT_EQ(number("rows_used"), 9 * 4);
    EXPECT_EQ(number("rows_skipped"), 0);
    // The strikes came from the same relation, so what remains is rounding and not scatter.
    EXPECT_LT(number("rms_log_residual"), 1e-13);
    for (const char* key : {"r_squared", "worst_line", "\"fitted\": {\"diameter\": true"})
        EXPECT_NE(out.find(key), std::string::npos) << key;
}

// Seven rows, five of them usable. The headers mix upper and lower case and several units, angle
// names no unit, and gun is a column the fit does not use. Tests below depend on the exact line
// numbers and counts, so adding or moving a row means updating them.
const char* kObservations =
    "gun,Diameter_mm,weight_kg,angle,thickness_in,strike_ft_s\n"
    "a,57,3.14,0,4.5,3194.9\n"
    "b,57,,0,4.5,3194.9\n"  // line 3: empty weight
    "c,75,6.8,30,3,2100\n"
    "d,88,10.2,x,4,2600\n"  // line 5: angle not a number
    "\n"                    // a blank line is no row
    "e,88,10.2,20,4,2500\n"
    "f,105,15.6,0,6,2750\n"
    "g,75,6.8,0,2.2,1900\n";

// By default all exponents are fixed and only K is fitted.
TEST(FitCommand, ReportsSkippedRowsAndWritesResiduals) {
    const std::string residuals = TempPath("residuals.csv");
    const CliRun run = RunCli({"fit", "-", "--residuals", residuals}, kObservations);
    // Skipped rows are not a failure as long as enough rows remain.
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole of standard error is compared, so the blank line must not be reported as a skipped
    // row.
    EXPECT_EQ(run.err,
              "demarre-cli fit: line 3 skipped: empty weight\n"
              "demarre-cli fit: line 5 skipped: angle 'x' is not a number\n");
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 10u) << run.out;
    EXPECT_EQ(lines[0].substr(0, 8), "kfactor ");
    EXPECT_EQ(lines[1].substr(0, 17), "  standard error ");
    EXPECT_EQ(lines[2], "diameter exponent 0.75 (fixed)");
    EXPECT_EQ(lines[6], "rows used 5, skipped 2");
    // Read after the run has ended, when the residuals are complete.
    const std::vector<std::string> table = Lines(ReadWholeFile(residuals));
    // The header and the five rows that were used; skipped rows have no residual.
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[0], "line,strike_observed,strike_model,relative_residual,outlier");
    EXPECT_EQ(table[1].substr(0, 9), "2,3194.9,");
    EXPECT_EQ(table[3].substr(0, 7), "7,2500,");  // line numbers count the blank line
    // Starts at 1 to pass over the header. The last six characters are the end of the outlier
    // column, so this says that no row is marked.
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_EQ(table[i].substr(table[i].size() - 6), ",false");
}

// The fit reads its input in passes, holding no row: a file is read again,
// standard input and a pipe are kept in a temporary file by the first pass.
// Every way in gives the same report and residuals, skips said once.
TEST(FitCommand, AFileStandardInputAndAPipeFitAlike) {
    const std::string path = TempPath("observations.csv");
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before the program opens it.
    std::ofstream(path, std::ios::binary) << kObservations;
    std::string report, residuals;
    for (const std::string& source : {path, std::string("-"), std::string("/dev/stdin")}) {
        SCOPED_TRACE(source);
        const std::string table = TempPath("passes.csv");
        // The observations go to standard input only for the sources that read it; for the named
        // file the input is empty, so it cannot be used by mistake.
        const CliRun run = RunCli({"fit", source, "--free", "weight", "--residuals", table},
                                  source == path ? "" : kObservations);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err,
                  "demarre-cli fit: line 3 skipped: empty weight\n"
                  "demarre-cli fit: line 5 skipped: angle 'x' is not a number\n");
        // The first pass, which reads the named file, sets the reference for the other two and
        // compares it with itself.
        if (report.empty()) report = run.out, residuals = ReadWholeFile(table);
        EXPECT_EQ(run.out, report);
        EXPECT_EQ(ReadWholeFile(table), residuals);
        // Removed so that the next source has to write its own table. Otherwise a run that wrote
        // nothing would be compared with the file left by the one before.
        std::remove(table.c_str());
    }
    // Guards against all three agreeing on an empty or short table: a header and five rows are
    // expected.
    EXPECT_EQ(Lines(residuals).size(), 6u);
    std::remove(path.c_str());
}

// Where the rows cannot be kept for the later passes (here a disk that
// fills at 4 KiB), a file, and standard input from one, is read again for
// each pass instead, to the same report. Enough rows for the kept rows'
// residuals to be summed in several parts on every core, and the rows read
// again one by one: the same doubles.
TEST(FitCommand, RowsThatCannotBeKeptAreReadAgain) {
    // The remainders use different divisors, so the columns do not move in step and weight can be
    // told apart from the rest. For i = 200 the strike is 1500 + 1400 % 900 = 2000.
    std::string csv = "name,diameter,weight,angle,thickness,strike\n";
    for (int i = 0; i < 40000; ++i)
        csv += "r," + std::to_string(50 + i % 40) + "," + std::to_string(1 + i % 37) + "," +
               std::to_string(i % 60) + "," + std::to_string(3 + i % 10) + "," +
               std::to_string(1500 + i * 7 % 900) + "\n";
    const std::string path = TempPath("many-observations.csv");
    std::ofstream(path, std::ios::binary) << csv;
    // The reference, taken on a disk with room. The full-disk runs use the same options, so any
    // difference comes from the way the rows are read.
    const CliRun kept = RunCli({"fit", path, "--free", "weight", "--json"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    for (const std::string& source : {path, std::string("-")}) {
        SCOPED_TRACE(source);
        const CliRun run = RunCliOnAFullDisk({"fit", source, "--free", "weight", "--json"},
                                             source == path ? "" : csv);
        EXPECT_EQ(run.status, 0) << run.err;
        // The JSON is compared as text, so a change in the last digit of any number in it fails
        // the test.
        EXPECT_EQ(run.out, kept.out);
    }
    std::remove(path.c_str());
}

// Covers unusable data with status 1 and misuse of the options with status 2, each with the part
// of the message that tells the user what is wrong.
TEST(FitCommand, Failures) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
        // An empty string is found at position 0 of any text, so for no_file_given only the status
        // is really checked.
        const char* says;
    };
    const Case cases[] = {
        {"no_usable_rows",
         {"fit", "-"},
         "diameter,weight,thickness,strike\n57,,114,973.8\n",
         1,
         "no usable rows"},
        {"too_few_for_three",
         {"fit", "-", "--free", "diameter,thickness,weight"},
         "diameter,weight,thickness,strike\n57,3,114,970\n75,7,100,900\n",
         1,
         "too few to fit 4 unknowns"},
        {"diameter_never_varies",
         {"fit", "-", "--free", "diameter"},
         "diameter,weight,thickness,strike\n57,3,114,970\n57,7,100,900\n",
         1,
         "every diameter is equal (57 mm)"},
        {"missing_column",
         {"fit", "-"},
         "diameter,weight,strike\n57,3,970\n",
         1,
         "no thickness column"},
        {"malformed_csv",
         {"fit", "-"},
         "diameter,weight,thickness,strike\n\"57,3,114,970\n",
         1,
         "line 2"},
        {"missing_file", {"fit", "/nonexistent/file.csv"}, "", 1, "cannot open"},
        {"unknown_free_exponent", {"fit", "-", "--free", "angle"}, "", 2, "'angle'"},
        {"unknown_plot_view",
         {"fit", "-", "--plot", "f.svg", "--plot-view", "sideways"},
         "",
         2,
         "'sideways'"},
        {"plot_view_without_plot", {"fit", "-", "--plot-view", "strike"}, "", 2, "--plot"},
        {"no_file_given", {"fit"}, "", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(c.args, c.input);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // A table with a header and no rows fails as well, and with --json the error is an object on
    // standard output.
    const CliRun json = RunCli({"fit", "-", "--json"}, "diameter,weight,thickness,strike\n");
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.out, "{\"error\": \"no usable rows\"}\n");
}

#ifdef DEMARRE_HAS_PLOT
// Checks both formats, chosen by the file name's ending, without comparing pictures: SVG through
// its text and PNG through its first bytes.
TEST(Plots, SvgAndPngWithoutADisplay) {
    const std::string svg = TempPath("sweep.svg"), png = TempPath("fit.png");
    const CliRun sweep =
        RunCli(Sweep({"--vary", "strike=400:1000:100", "--vary", "angle=0,30,60", "--plot", svg}));
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const std::string chart = ReadWholeFile(svg);
    EXPECT_NE(chart.find("<svg"), std::string::npos);
    // Searches for axis titles, a label for one of the three angle curves and the fixed
    // quantities. This works only while the SVG holds its labels as plain text.
    for (const char* text :
         {"thickness (mm)", "strike (m/s)", "angle 30 deg", "diameter 57 mm, weight 3.14 kg"})
        EXPECT_NE(chart.find(text), std::string::npos) << text;

    const CliRun fit = RunCli({"fit", "-", "--plot", png}, kObservations);
    ASSERT_EQ(fit.status, 0) << fit.err;
    // These eight bytes are the PNG signature, so the file really is PNG and not another format
    // under that name.
    EXPECT_EQ(ReadWholeFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    // A directory that does not exist gives status 1, unlike the full disk in the next test.
    EXPECT_EQ(RunCli({"fit", "-", "--plot", "/nonexistent/dir/f.svg"}, kObservations).status, 1);

    // The thickness and strike views, titled in the columns' units.
    for (const char* view : {"thickness", "strike"}) {
        SCOPED_TRACE(view);
        const std::string path = TempPath(std::string(view) + ".svg");
        const CliRun run = RunCli({"fit", "-", "--plot", path, "--plot-view", view}, kObservations);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string drawn = ReadWholeFile(path);
        // Units come from the observation columns, in and ft/s, though the diameter is in mm. The
        // median is that of the used diameters 57, 75, 75, 88 and 105.
        for (const char* text :
             {"thickness (in)", "strike (ft/s)", "fitted relation", "medians: diameter 75 mm"})
            EXPECT_NE(drawn.find(text), std::string::npos) << text;
    }
}

// A chart is written whole or not at all, and never over a device or FIFO.
TEST(Plots, AFailedWriteIsReportedAndTheOldFileKept) {
    // The same file is the target for both commands, so the second run also shows that the first
    // left it alone.
    const std::string svg = TempPath("kept.svg");
    std::ofstream(svg) << "the old chart";
    const CliRun full =
        RunCliOnAFullDisk(Sweep({"--angle", "0", "--vary", "strike=400:1000:100", "--plot", svg}));
    // Status 5 sets a write that fails part way apart from a path that was refused at the start,
    // which gives 1.
    EXPECT_EQ(full.status, 5) << full.err;
    EXPECT_NE(full.err.find("cannot write " + svg), std::string::npos) << full.err;
    EXPECT_EQ(ReadWholeFile(svg), "the old chart");
    const CliRun fit = RunCliOnAFullDisk({"fit", "-", "--plot", svg}, kObservations);
    EXPECT_EQ(fit.status, 5) << fit.err;
    EXPECT_EQ(ReadWholeFile(svg), "the old chart");

    // The run has to refuse the FIFO without opening it for writing in the usual way: with no
    // reader, that would block and the test would hang.
    const std::string fifo = TempPath("fifo.svg");
    // Fatal, because without the FIFO the program would find no file there and the run would test
    // something else.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const CliRun device = RunCli({"fit", "-", "--plot", fifo}, kObservations);
    EXPECT_EQ(device.status, 1);
    EXPECT_NE(device.err.find("is not a regular file"), std::string::npos) << device.err;
}

// A scatter of many rows is thinned to what can be seen: it draws in about a
// second, not minutes.
TEST(Plots, AHundredThousandRowsPlotPromptly) {
    // Diameters run from 40 to 136 and strikes from 800 to 1199, so the points are spread out. The
    // largest product, 99999 · 7919, is about 7.9e8 and fits an int.
    std::string csv = "diameter,weight,angle,thickness,strike\n";
    for (int i = 0; i < 100000; ++i)
        csv += std::to_string(40 + i % 97) + ",3.14," + std::to_string(i % 45) + ",100," +
               std::to_string(800 + (i * 7919) % 400) + "\n";
    // A steady clock is not moved by changes to the system time. The rows are built before it
    // starts, so the time covers only the run, including reading and fitting.
    const auto start = std::chrono::steady_clock::now();
    const CliRun run = RunCli({"fit", "-", "--plot", TempPath("many.png")}, csv);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 0) << run.err;
    // A wide margin over the expected second, so that a slow machine passes while drawing every
    // row would not.
    EXPECT_LT(seconds, 10);
}
#endif

}  // namespace
}  // namespace demarre::testing
