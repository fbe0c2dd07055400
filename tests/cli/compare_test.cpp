// demarre-cli compare: a catalogue of shells compared as a study's Compare tab
// compares them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/scratch_dir.h"

namespace demarre::testing {
namespace {

// Runs the compare command and the run command on equivalent inputs and requires the same bytes
// from both. Study() builds the JSON of a study whose shells and condition match a catalogue, the
// scratch directory holds it, and `run --table compare` prints the table that compare's output is
// held against. The second test feeds compare faulty catalogues and options and checks the status,
// a fragment of the message and an empty standard output.
const std::string kShells = DEMARRE_EXAMPLES "/shells.csv";

// The static local is made on the first call and shared by both tests, so the file names written
// into it must differ from one another.
const ScratchDir& Scratch() {
    static const ScratchDir dir;
    return dir;
}

// Cells are text as a user would type them, with or without a unit. An empty one falls back to the
// study's common value.
struct StudyShell {
    std::string name, diameter, weight, kfactor;
};

// A study whose Compare tab holds `shells` as typed, under `settings`.
std::string Study(const std::string& settings, const std::string& common,
                  const std::string& condition, const std::vector<StudyShell>& shells) {
    // Plain concatenation without escaping: a quote or backslash in an argument would break the
    // JSON. `settings` is a whole object, `common` the members inside its braces, and `condition`
    // bare members of the compare object.
    std::string json = R"({"format": "demarre-scenario", "version": 1, "settings": )" + settings +
                       R"(, "compare": {"common": {)" + common + "}, " + condition +
                       R"(, "shells": [)";
    for (std::size_t i = 0; i < shells.size(); ++i)
        json += std::string(i ? ", " : "") + R"({"name": ")" + shells[i].name +
                R"(", "diameter": ")" + shells[i].diameter + R"(", "weight": ")" +
                shells[i].weight + R"(", "kfactor": ")" + shells[i].kfactor + R"("})";
    return json + "]}}";
}

TEST(Compare, GivesTheTableOfTheEquivalentStudyToTheByte) {
    // The example catalogue: imperial columns, its strike column ignored.
    // The study types the same shells bare, in imperial units.
    std::vector<StudyShell> shells;
    std::ifstream in(kShells);
    std::string line;
    std::getline(in, line);
    // Splitting at each comma suffices only while the example file has no quoted cells. getline
    // also yields nothing after a final comma, so a row with an empty last cell would come out
    // short and stop at the size check.
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        ASSERT_EQ(cells.size(), 5u) << line;
        shells.push_back({cells[0], cells[1], cells[2], cells[4]});
    }
    // Also catches a catalogue that did not open, for which the loop would not run at all and
    // leave the list empty.
    ASSERT_EQ(shells.size(), 30u);
    // compare gets just `--units imperial` below, so equal output requires its K convention to
    // follow the units and its default exponents to be the ones spelled out here.
    const std::string imperial =
        R"({"units": "imperial", "k_convention": "imperial", "exponents": {"diameter": "0.75", "thickness": "0.7", "weight": "0.5", "obliquity": "1"}})";
    const std::string study = Scratch().Write(
        "imperial.demarre.json",
        Study(imperial, R"("diameter": "", "weight": "", "kfactor": "")",
              R"("varied": "strike", "fixed": "30", "values": "1500:2700:300")", shells));
    // Once with the default number of digits and once with six, the same option going to both
    // commands.
    for (const std::vector<std::string>& digits : {std::vector<std::string>{}, {"--digits", "6"}}) {
        std::vector<std::string> args = {
            "compare", "--shells", kShells, "--units", "imperial", "--vary", "strike=1500:2700:300",
            "--angle", "30"};
        std::vector<std::string> run = {"run", study, "--table", "compare"};
        args.insert(args.end(), digits.begin(), digits.end());
        run.insert(run.end(), digits.begin(), digits.end());
        const CliRun compared = RunCli(args), ran = RunCli(run);
        ASSERT_EQ(compared.status, 0) << compared.err;
        ASSERT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(compared.err, "");
        EXPECT_EQ(compared.out, ran.out);
        // The first comma, at index 11, ends "strike_ft_s". Searching from 20 passes over it and
        // finds the one after the first shell's name.
        EXPECT_EQ(compared.out.substr(0, compared.out.find(',', 20)),
                  "strike_ft_s,thickness_in=A-3in HE");
    }

    // Units of its own in cells and columns, common values for empty cells,
    // exponents from the file, the angle varied at a fixed strike, from
    // standard input: the study types the same values with their units.
    const std::string catalogue =
        "Name,Diameter_IN,weight,kfactor,weight_exponent\n"
        "small,3,6 lb,,0.55\n"
        "\"big, capped\",,250 kg,2100,\n";
    // A study has one set of exponents, so the 0.55 given in the catalogue's first row must also
    // serve the second row, whose cell is empty.
    const std::string metric =
        R"({"units": "metric", "k_convention": "metric", "exponents": {"diameter": "0.75", "thickness": "0.7", "weight": "0.55", "obliquity": "1"}})";
    // The common diameter fills the gap of "big, capped" and the common K factor that of "small".
    // Both shells have a weight, so the common 3.14 goes unused and compare is not given it.
    const std::string mixed = Scratch().Write(
        "mixed.demarre.json",
        Study(metric, R"("diameter": "203", "weight": "3.14", "kfactor": "2400")",
              R"("varied": "angle", "fixed": "2600 ft/s", "values": "0,15,30,45,60")",
              {{"small", "3 in", "6 lb", ""}, {"big, capped", "", "250 kg", "2100"}}));
    const CliRun compared =
        RunCli({"compare", "--shells", "-", "--vary", "angle=0,15,30,45,60", "--strike",
                "2600 ft/s", "--diameter", "203", "--kfactor", "2400"},
               catalogue);
    const CliRun ran = RunCli({"run", mixed, "--table", "compare"});
    ASSERT_EQ(compared.status, 0) << compared.err;
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(compared.out, ran.out);
    // The comma in the second name forces quotes around the whole header cell, prefix included.
    EXPECT_EQ(compared.out.substr(0, compared.out.find('\n')),
              "angle_deg,thickness_mm=small,\"thickness_mm=big, capped\"");

    // -o writes the same bytes.
    const std::string path = Scratch() / "compare.csv";
    const CliRun toFile = RunCli({"compare", "--shells", kShells, "--units", "imperial", "--vary",
                                  "strike=1500:2700:300", "--angle", "30", "-o", path});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    // The file is held against a fresh run of the first study, without --digits, as the -o command
    // has none either.
    EXPECT_EQ(ReadWholeFile(path), RunCli({"run", study, "--table", "compare"}).out);
}

TEST(Compare, RefusesWithTheStatusAndAMessageNamingTheFault) {
    // One valid shell, so that in the cases using it the fault lies in the options.
    const std::string good =
        Scratch().Write("good.csv", "name,diameter,weight,kfactor\nA,57,3.14,2400\n");
    const std::string bad = Scratch().Write(
        "bad.csv", "name,diameter,weight,kfactor\nA,57,3.14,2400\nB,75,heavy,2200\n");
    std::string many = "name,diameter,weight,kfactor\n";
    for (int i = 0; i < 21; ++i) many += "S" + std::to_string(i) + ",57,3.14,2400\n";
    const std::string crowded = Scratch().Write("crowded.csv", many);
    // Status 1 goes with faulty data or values, 2 with a command line that is itself wrong, and 3
    // with a well-formed request that leaves the wrong quantities given or blank. The limits are
    // tried at their edge: 1:100001:1 is one value too many, while 1:100000:1 is just allowed, so
    // that case gets as far as the shell count.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;
    } const cases[] = {
        {"a bad cell",
         {"--shells", bad, "--vary", "strike=500,600"},
         1,
         "line 3, column weight: 'heavy' is not a number"},
        {"no such file",
         {"--shells", Scratch() / "none.csv", "--vary", "strike=500,600"},
         1,
         "cannot open"},
        {"a bad fixed value",
         {"--shells", good, "--vary", "strike=500,600", "--angle", "95"},
         1,
         "common Angle: angle must be"},
        {"too many values",
         {"--shells", good, "--vary", "strike=1:100001:1"},
         1,
         "more than 100000 values"},
        {"over the cells",
         {"--shells", crowded, "--vary", "strike=1:100000:1"},
         1,
         "line 22: more than 20 shells"},
        {"thickness given",
         {"--shells", good, "--vary", "strike=500,600", "--thickness", "100"},
         3,
         "leave --thickness out"},
        {"thickness varied",
         {"--shells", good, "--vary", "thickness=100,200"},
         3,
         "leave --thickness out"},
        {"angle without strike",
         {"--shells", good, "--vary", "angle=0,30"},
         3,
         "--vary angle needs --strike"},
        {"a shell's value varied",
         {"--shells", good, "--vary", "diameter=57,75"},
         2,
         "the shells' own"},
        {"varied and given",
         {"--shells", good, "--vary", "strike=500,600", "--strike", "500"},
         2,
         "is varied"},
        {"two --vary",
         {"--shells", good, "--vary", "strike=500,600", "--vary", "angle=0"},
         2,
         "given once"},
        {"a malformed --vary",
         {"--shells", good, "--vary", "strike=500:600"},
         2,
         "START:STOP:STEP"},
        {"no --shells", {"--vary", "strike=500,600"}, 2, "--shells is required"},
        {"a plot that is no picture",
         {"--shells", good, "--vary", "strike=500,600", "--plot", "x.txt"},
         2,
         ".svg or .png"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"compare"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        // `message` is a fragment, so file names and prefixes around it may vary.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        // A refused comparison must not leave part of a table on standard output.
        EXPECT_EQ(run.out, "") << c.what;
    }
    // On Linux every write to /dev/full fails for lack of space. The command itself is valid, so
    // status 5 can come only from the output.
    EXPECT_EQ(
        RunCliWithOutput({"compare", "--shells", good, "--vary", "strike=500,600"}, "/dev/full")
            .status,
        5);
}

}  // namespace
}  // namespace demarre::testing
