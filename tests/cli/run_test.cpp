// demarre-cli run: a study saved by the workbench, replayed from a script.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/scratch_dir.h"

namespace demarre::testing {
namespace {

// The macro must be a string literal, since the compiler joins it to the file name.
const std::string kStudy = DEMARRE_EXAMPLES "/study.demarre.json";

// Files the tests write, removed when the program ends.
const ScratchDir& Scratch() {
    // Made on first use and shared by all the tests here, so each file written into it needs a
    // name of its own unless it is meant to be replaced.
    static const ScratchDir dir;
    return dir;
}

// Without --table, run writes the sweep; --table compare picks the other table of the same study.
TEST(Run, WritesTheSweepAndTheComparisonOfAStudy) {
    const CliRun sweep = RunCli({"run", kStudy});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_EQ(sweep.err, "");
    EXPECT_EQ(
        sweep.out.substr(0, sweep.out.find('\n')),
        "diameter_mm,weight_kg,angle_deg,thickness_mm,kfactor_metric,strike_m_s,status,warnings");
    // strike 400:1000:50 (13 values, slowest) by angle 0,30,45.
    EXPECT_EQ(std::count(sweep.out.begin(), sweep.out.end(), '\n'), 1 + 13 * 3);
    // The leading newline ties the match to the start of a row, so the three numbers are its
    // diameter, weight and angle in the order of the header.
    EXPECT_NE(sweep.out.find("\n57,3.14,45,"), std::string::npos);

    const CliRun compare = RunCli({"run", kStudy, "--table", "compare"});
    ASSERT_EQ(compare.status, 0) << compare.err;
    EXPECT_EQ(compare.out.substr(0, compare.out.find('\n')),
              "strike_m_s,thickness_mm=57 mm AP,thickness_mm=75 mm APC,thickness_mm=88 mm APCBC");
    // The comparison has one row for each strike, (1000 - 400) / 50 + 1 = 13, and spreads its
    // three thickness series over columns instead of rows.
    EXPECT_EQ(std::count(compare.out.begin(), compare.out.end(), '\n'), 1 + 13);

    // With -o the table goes to the file alone: standard output must stay empty, and the file must
    // hold the same bytes that the first run printed.
    const std::string path = Scratch() / "run_output.csv";
    const CliRun toFile = RunCli({"run", kStudy, "-o", path});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(ReadWholeFile(path), sweep.out);
    std::remove(path.c_str());
}

// A study that cannot be written, or a disk that fills up, leaves the file
// named by -o as it was.
TEST(Run, ReplacesTheOutputOnlyWhenWrittenWhole) {
    // The JSON object is left open here; each study below adds its own section and the closing
    // brace.
    const std::string head = R"({"format": "demarre-scenario", "version": 1)";
    // The old text is the witness. Three failing runs in a row name this file as their output, and
    // one check after them shows that none of them touched it.
    const std::string output = Scratch().Write("kept.csv", "the old table\n");
    const std::string zeroStep = Scratch().Write(
        "zero_step.json",
        head + R"(, "sweep": {"vary": [{"quantity": "strike", "values": "400:1000:0"}]}})");
    const CliRun badSweep = RunCli({"run", zeroStep, "-o", output});
    EXPECT_EQ(badSweep.status, 1) << badSweep.err;  // the file's fault, not a usage error
    EXPECT_NE(badSweep.err.find("the step is zero"), std::string::npos) << badSweep.err;
    // The values read start:end:step, so 5:1:1 starts above its end and climbs away from it.
    const std::string badCompare =
        Scratch().Write("bad_compare.json", head + R"(, "compare": {"values": "5:1:1"}})");
    EXPECT_EQ(RunCli({"run", badCompare, "--table", "compare", "-o", output}).status, 1);
    // 1000 × 3 rows do not fit in 4 KiB.
    const std::string big = Scratch().Write(
        "big.json",
        head + R"(, "sweep": {"vary": [{"quantity": "strike", "values": "1:1000:1"}]}})");
    // The limit holds for the file behind -o as well as for the standard streams. The status must
    // be 5, which sets a failed write apart from the 1 of a bad study.
    const CliRun full = RunCliOnAFullDisk({"run", big, "-o", output});
    EXPECT_EQ(full.status, 5) << full.err;
    EXPECT_NE(full.err.find("cannot write the output"), std::string::npos) << full.err;
    EXPECT_EQ(ReadWholeFile(output), "the old table\n");
    // The same study without the limit succeeds, so it was the limit and not the study that made
    // the run before it fail. This run also shows that an existing file is replaced when all goes
    // well.
    const CliRun written = RunCli({"run", big, "-o", output});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(ReadWholeFile(output), RunCli({"run", big}).out);
    std::remove(output.c_str());
}

// The fit command supplies the expected answers and the study must reproduce them: the residuals
// table byte for byte, the one-row fit table by selected values.
TEST(Run, WritesTheFitOfAStudyAsFitDoes) {
    // The example study fits its neighbour illustrative-shots.csv with the
    // weight exponent free; run from anywhere, it finds the file beside it.
    const std::string shots = DEMARRE_EXAMPLES "/illustrative-shots.csv";
    const std::string residuals = Scratch() / "fit_residuals.csv";
    // One run gives both things to compare with: the fit as JSON on standard output and the
    // residuals in a file.
    const CliRun fit =
        RunCli({"fit", shots, "--free", "weight", "--json", "--residuals", residuals});
    ASSERT_EQ(fit.status, 0) << fit.err;

    const CliRun table = RunCli({"run", kStudy, "--table", "residuals"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out, ReadWholeFile(residuals));

    const CliRun row = RunCli({"run", kStudy, "--table", "fit"});
    ASSERT_EQ(row.status, 0) << row.err;
    // The row is wide and its columns are found by position, so the header is pinned whole; the
    // checks on neighbouring values below rely on this order.
    const std::string header = row.out.substr(0, row.out.find('\n'));
    EXPECT_EQ(
        header,
        "kfactor,k_convention,diameter_exponent,diameter_fitted,thickness_exponent,thickness_"
        "fitted,"
        "weight_exponent,weight_fitted,obliquity_exponent,rows_used,rows_skipped,rms_log_residual,"
        "r_squared,worst_line,worst_relative_residual,kfactor_standard_error,kfactor_ci95_low,"
        "kfactor_ci95_high,diameter_exponent_standard_error,diameter_exponent_ci95_low,"
        "diameter_exponent_ci95_high,thickness_exponent_standard_error,thickness_exponent_ci95_low,"
        "thickness_exponent_ci95_high,weight_exponent_standard_error,weight_exponent_ci95_low,"
        "weight_exponent_ci95_high");
    // The row holds the values fit --json gives, key by key.
    const std::string values = row.out.substr(header.size() + 1);
    // The K factor is cut out as text and looked for as text in the JSON, so both outputs must
    // print the same digits, not just nearly equal numbers.
    const std::string k = values.substr(0, values.find(','));
    EXPECT_NE(fit.out.find("{\"kfactor\": " + k + ","), std::string::npos) << fit.out;
    // In header order: the metric convention, then the diameter exponent 0.75 and the thickness
    // exponent 0.7, both held fixed.
    EXPECT_NE(values.find(",metric,0.75,false,0.7,false,"), std::string::npos) << values;
    // The weight exponent was fitted, the obliquity exponent is 1, and 12 rows were used with none
    // skipped.
    EXPECT_NE(values.find(",true,1,12,0,"), std::string::npos) << values;
    std::remove(residuals.c_str());

    // A skipped row is reported as fit reports it.
    Scratch().Write("shots_with_gap.csv",
                    "diameter,weight,thickness,strike\n57,3.14,114,980\n57,,100,900\n"
                    "75,6.8,100,760\n88,10.2,120,830\n");
    const std::string study = Scratch().Write(
        "fit_study.demarre.json",
        R"({"format": "demarre-scenario", "version": 1, "fit": {"csv": "shots_with_gap.csv"}})");
    const CliRun skipped = RunCli({"run", study, "--table", "fit"});
    ASSERT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_EQ(skipped.err, "demarre-cli run: line 3 skipped: empty weight\n");
    EXPECT_NE(skipped.out.find(",3,1,"), std::string::npos)
        << skipped.out;  // 3 rows used, 1 skipped
}

// A study's range section writes the very bytes `range` and `zone` write
// given the same values as options: the gun with a fitted form factor, and a
// published table lying beside the study.
TEST(Run, WritesTheRangeAndZoneOfAStudyAsTheCommandsDo) {
    // The units and the K convention sit in the study's settings, where the commands take them as
    // --units and --k-units. The text stops just before the value of the range section.
    const std::string head =
        R"({"format": "demarre-scenario", "version": 1,
            "settings": {"units": "imperial", "k_convention": "metric"}, "range": )";
    // Only the options that range and zone have in common. What one of them alone needs, such as
    // --ranges or --belt, is added for each case below.
    const std::vector<std::string> gun = {
        "--diameter",         "16 in",     "--weight",  "2700 lb",
        "--muzzle",           "2500 ft/s", "--drag",    "1938",
        "--range-units",      "yd",        "--units",   "imperial",
        "--k-units",          "metric",    "--kfactor", "2400",
        "--belt-inclination", "-5"};
    // One section carries the values for both tables: ranges serves the range table, belt and deck
    // the zone table. Each table must come out right with the other's values present.
    const std::string gunStudy = Scratch().Write(
        "range.demarre.json",
        head + R"({"diameter": "16 in", "weight": "2700 lb", "muzzle": "2500 ft/s", "drag": "1938",
                   "range_units": "yd", "kfactor": "2400", "belt_inclination": "-5", "match": ["20000=11.5"],
                   "ranges": "5000:35000:2500", "belt": "12", "deck": "5"}})");
    Scratch().Write(
        "beside.csv",
        "# a made-up table\nrange_yd,elevation_deg,fall_deg,time_s,strike_ft_s\n"
        "10000,5,6.5,15,1900\n20000,13,18,36,1550\n30000,25,33,62,1480\n40000,40,50,95,1500\n");
    const std::string tableStudy = Scratch().Write(
        "table.demarre.json",
        head +
            R"({"table": "beside.csv", "diameter": "16 in", "weight": "2700 lb", "range_units": "yd",
                   "kfactor": "2400", "belt": "12", "deck": "6"}})");
    const std::vector<std::string> table = {"--table",       Scratch() / "beside.csv",
                                            "--diameter",    "16 in",
                                            "--weight",      "2700 lb",
                                            "--range-units", "yd",
                                            "--units",       "imperial",
                                            "--k-units",     "metric",
                                            "--kfactor",     "2400"};
    // args is taken by value, so the insertions change a copy and the shared gun and table lists
    // can be used again. The command name must come first, ahead of its options.
    const auto command = [](const char* name, std::vector<std::string> args,
                            std::vector<std::string> more) {
        args.insert(args.begin(), name);
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const struct {
        const char* name;
        std::vector<std::string> study, direct;
    } cases[] = {
        {"range of a gun",
         {"run", gunStudy, "--table", "range"},
         command("range", gun, {"--match", "20000=11.5", "--ranges", "5000:35000:2500"})},
        {"zone of a gun",
         {"run", gunStudy, "--table", "zone"},
         command("zone", gun, {"--match", "20000=11.5", "--belt", "12", "--deck", "5"})},
        {"range of a table", {"run", tableStudy, "--table", "range"}, command("range", table, {})},
        {"zone of a table",
         {"run", tableStudy, "--table", "zone"},
         command("zone", table, {"--belt", "12", "--deck", "6"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun study = RunCli(c.study), direct = RunCli(c.direct);
        // This stops the test if the direct command fails, as there would then be nothing sound to
        // compare the study with.
        ASSERT_EQ(direct.status, 0) << direct.err;
        EXPECT_EQ(study.status, 0) << study.err;
        // Without this, two empty outputs would count as agreement.
        EXPECT_FALSE(direct.out.empty());
        EXPECT_EQ(study.out, direct.out);
    }
}

TEST(Run, RefusesWhatItCannotUse) {
    // The text stops before the version number, so each case completes it: 3 makes a study that is
    // too new, and 1 with a closing brace makes a valid study with no sections.
    const std::string head = R"({"format": "demarre-scenario", "version": )";
    // The studies are written while this table is being built, before any case runs. The status
    // tells the kinds of refusal apart: 1 for files and values that cannot be used, 2 for options
    // that are wrong or still needed, 3 for the sweep with nothing to solve.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* errPart;
    } cases[] = {
        {"missing file", {"run", "/nonexistent/study.demarre.json"}, 1, "No such file"},
        {"not JSON", {"run", Scratch().Write("bad.json", "{\"format\"")}, 1, "not valid JSON"},
        {"newer",
         {"run", Scratch().Write("new.json", head + "3}")},
         1,
         "newer than this program reads"},
        {"bad fixed value",
         {"run",
          Scratch().Write("value.json", head + R"(1, "sweep": {"values": {"weight": "3 kgs"}}})")},
         1,
         "sweep: Weight: unknown unit 'kgs'"},
        {"nothing left to solve",
         {"run", Scratch().Write("unknown.json", head + R"(1, "sweep": {"unknown": "strike"}})")},
         3,
         "sweep: "},
        {"bad compare",
         {"run", Scratch().Write("compare.json", head + R"(1, "compare": {"values": "5:1:1"}})"),
          "--table", "compare"},
         1,
         "compare: strike:"},
        {"unknown table", {"run", kStudy, "--table", "plot"}, 2, "--table"},
        {"no fit in the study",
         {"run", Scratch().Write("nofit.json", head + "1}"), "--table", "fit"},
         1,
         "fit: the study names no CSV file"},
        {"fit's file gone",
         {"run", Scratch().Write("gone.json", head + R"(1, "fit": {"csv": "gone.csv"}})"),
          "--table", "residuals"},
         1,
         "fit: cannot open "},
        {"no file", {"run"}, 2, "FILE is required"},
        {"no range in the study",
         {"run", Scratch().Write("norange.json", head + "1}"), "--table", "range"},
         2,
         "range: give --diameter, --weight and --muzzle (or --table)"},
        {"a range past the maximum",
         {"run",
          Scratch().Write(
              "far.json",
              head + R"(1, "range": {"diameter": "406", "weight": "1225", "muzzle": "762",
                                          "drag": "1938", "ranges": "100 km"}})"),
          "--table", "range"},
         1,
         "range: range 100,000 m is past the maximum range"},
        {"a zone without plates",
         {"run",
          Scratch().Write("noplates.json",
                          head + R"(1, "range": {"diameter": "406", "weight": "1225",
                                                        "muzzle": "762", "drag": "1938"}})"),
          "--table", "zone"},
         2,
         "zone: give --kfactor"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        // A refusal must not leave part of a table on standard output, where a script could take
        // it for a result.
        EXPECT_EQ(run.out, "") << c.name;
        // Only a part of the message is matched, because some messages may also hold a scratch
        // path that changes from run to run.
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << c.name << ": " << run.err;
    }
}

}  // namespace
}  // namespace demarre::testing
