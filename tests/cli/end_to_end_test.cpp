// demarre-cli run as a script runs it: single solves, JSON, usage, exit
// statuses and CSV batches, each checked on what the program prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "classic/go_form.h"
#include "tests/cli/run_cli.h"

namespace demarre::testing {
namespace {

// Runs the program with argument lists, and for CSV batches with text on standard input, then
// checks the exit status and both output streams. Most suites are tables: a struct describes one
// run, a parameterized test performs it, and the list after the test supplies the runs. Single
// solves come first, then their JSON form, usage faults, help, and batches. A failed check ends a
// single solve with a non-zero status, but in a batch it only fills that row's status cell. The
// gate message kept here is what such a cell holds when the wrong number of quantities is blank.
const std::string kGate = std::string(classic::kGateMessage);

// The calculator's defaults, with the strike velocity left out.
std::vector<std::string> Defaults() {
    // With thickness and K factor given, strike velocity is the one quantity left to solve, and
    // the answer is 973.8. The vector is returned by value, so a test can append --json to its own
    // copy.
    return {"--diameter", "57",          "--weight", "3.14",      "--angle",
            "0",          "--thickness", "114",      "--kfactor", "2400"};
}

// One run and its whole expected result: both streams are compared in full, final newline
// included. The name becomes part of the test's name, so it must be unique within the suite and
// hold nothing but letters, digits and underscores.
struct SolveCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
};

// GoogleTest finds this overload through the type's namespace and uses it to describe the
// parameter; without it a failure would show the struct as raw bytes. The other case types have
// one for the same reason.
void PrintTo(const SolveCase& c, std::ostream* os) { *os << c.name; }

class SingleSolve : public ::testing::TestWithParam<SolveCase> {};

// The arguments name no command: field options alone ask for a solve. The checks are EXPECTs, so a
// wrong status still lets both streams be reported.
TEST_P(SingleSolve, PrintsAndExitsAsExpected) {
    const SolveCase& c = GetParam();
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
}

// Several cases pin the order of checks. Diameter 300 with two quantities blank gives "Diameter
// error" and status 1, not the gate's 3, so the range check comes first. With thickness, K factor
// and strike all blank the result is "Thickness error", again ahead of the gate; with thickness
// given and the other two blank, the gate stops the solve. Leading blanks in a number are
// accepted, whereas a trailing one, as in "57 ", fails the field's check. A solvable field that is
// no number counts as blank, and its warning is printed even if the gate then stops.
INSTANTIATE_TEST_SUITE_P(
    Fields, SingleSolve,
    ::testing::Values(
        SolveCase{"DefaultsSolveStrike", Defaults(), 0, "strike 973.8\n", ""},
        SolveCase{"SmallestKFactorLosesItsPadding",
                  {"--diameter", "240", "--thickness", "300", "--weight", "0.2", "--angle", "0",
                   "--strike", "200"},
                  0,
                  "kfactor 21\n",
                  ""},
        SolveCase{"ThicknessInMillimetres",
                  {"--diameter", "57", "--weight", "3.14", "--angle", "0", "--kfactor", "2400",
                   "--strike", "973.8"},
                  0,
                  "thickness 114.0\n",
                  ""},
        SolveCase{"OptionsInAnyOrderAndWithEquals",
                  {"--kfactor=2400", "--thickness", "114", "--angle=0", "--weight", "3.14",
                   "--diameter", "57"},
                  0,
                  "strike 973.8\n",
                  ""},
        SolveCase{"LeadingBlanksAsTyped",
                  {"--diameter", "  57", "--weight", " 3.14", "--angle", " 0", "--thickness",
                   " 114", "--kfactor", " 2400"},
                  0,
                  "strike 973.8\n",
                  ""},
        SolveCase{"ValueMayStartWithADash",
                  {"--diameter", "57", "--weight", "3.14", "--angle", "-0", "--thickness", "114",
                   "--kfactor", "2400"},
                  0,
                  "strike 973.8\n",
                  ""},
        SolveCase{
            "LeftOutAngleIsAnEmptyFieldAndPasses",
            {"--diameter", "57", "--weight", "3.14", "--thickness", "114", "--kfactor", "2400"},
            0,
            "strike 973.8\n",
            ""},
        SolveCase{"NonNumberInTheSolvedFieldIsBlankWithAWarning",
                  {"--diameter", "57", "--weight", "3.14", "--angle", "0", "--thickness", "114",
                   "--kfactor", "2400", "--strike", "abc"},
                  0,
                  "strike 973.8\n",
                  "demarre-cli: warning: --strike 'abc' is not a number; taken as blank\n"},
        SolveCase{"NanThicknessWarnsAndSolvesIt",
                  {"--diameter", "57", "--weight", "3.14", "--angle", "0", "--thickness", "nan",
                   "--kfactor", "2400", "--strike", "973.8"},
                  0,
                  "thickness 114.0\n",
                  "demarre-cli: warning: --thickness 'nan' is not a number; taken as blank\n"},
        SolveCase{"WarningsPrecedeTheGateStop",
                  {"--diameter", "57", "--weight", "3.14", "--angle", "0", "--thickness", "x",
                   "--kfactor", "\t2400", "--strike", "973.8"},
                  3,
                  "",
                  "demarre-cli: warning: --thickness 'x' is not a number; taken as blank\n"
                  "demarre-cli: warning: --kfactor '\\t2400' is not a number; taken as blank\n"
                  "Leave exactly one of thickness, K factor and strike velocity blank\n"},
        SolveCase{"BlankSolvedFieldIsQuiet",
                  {"--diameter", "57", "--weight", "3.14", "--angle", "0", "--thickness", "114",
                   "--kfactor", "2400", "--strike", "  "},
                  0,
                  "strike 973.8\n",
                  ""},
        SolveCase{
            "TrailingBlankFails",
            {"--diameter", "57 ", "--weight", "3.14", "--thickness", "114", "--kfactor", "2400"},
            1,
            "",
            "Diameter error\n"},
        SolveCase{
            "OverflowIsOutOfRange",
            {"--diameter", "1e400", "--weight", "3.14", "--thickness", "114", "--kfactor", "2400"},
            1,
            "",
            "Diameter error\n"},
        SolveCase{
            "WeightChecked",
            {"--diameter", "57", "--weight", "0.1", "--thickness", "114", "--kfactor", "2400"},
            1,
            "",
            "Weight error\n"},
        SolveCase{"AngleChecked",
                  {"--diameter", "57", "--weight", "3.14", "--angle", "46", "--thickness", "114",
                   "--kfactor", "2400"},
                  1,
                  "",
                  "Angle error\n"},
        SolveCase{
            "KFactorChecked",
            {"--diameter", "57", "--weight", "3.14", "--thickness", "114", "--kfactor", "1500"},
            1,
            "",
            "Thickness K factor\n"},
        SolveCase{
            "BeyondExtendedIsOutOfRange",
            {"--diameter", "57", "--weight", "3.14", "--thickness", "114", "--kfactor", "1e5000"},
            1,
            "",
            "Thickness K factor\n"},
        SolveCase{
            "StrikeChecked",
            {"--diameter", "57", "--weight", "3.14", "--thickness", "114", "--strike", "5000"},
            1,
            "",
            "Strike Velocity error\n"},
        SolveCase{"AllThreeBlankFailsOnThickness",
                  {"--diameter", "57", "--weight", "3.14", "--thickness", " "},
                  1,
                  "",
                  "Thickness error\n"},
        SolveCase{"TwoBlankStopsAtTheGate",
                  {"--diameter", "57", "--weight", "3.14", "--thickness", "114"},
                  3,
                  "",
                  "Leave exactly one of thickness, K factor and strike velocity blank\n"},
        SolveCase{"AllGivenStopsAtTheGate",
                  {"--diameter", "57", "--weight", "3.14", "--thickness", "114", "--kfactor",
                   "2400", "--strike", "900"},
                  3,
                  "",
                  "Leave exactly one of thickness, K factor and strike velocity blank\n"},
        SolveCase{"GateComesAfterTheCommonChecks",
                  {"--diameter", "300", "--weight", "3.14", "--thickness", "114"},
                  1,
                  "",
                  "Diameter error\n"}),
    [](const auto& info) { return info.param.name; });

// There is no member for standard error, since the test requires it to be empty even when the
// solve fails.
struct JsonCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* out;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

class JsonOutcome : public ::testing::TestWithParam<JsonCase> {};

// With --json an error moves from standard error into the object on standard output, while the
// exit status stays what a plain solve would give.
TEST_P(JsonOutcome, IsOneObjectOnStandardOutput) {
    const JsonCase& c = GetParam();
    // The parameter is const, so the switch is added to a copy.
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
}

// `field` carries the option's name, which the message need not match: "Thickness K factor"
// belongs to kfactor. The gate concerns three fields at once, so there it is null.
INSTANTIATE_TEST_SUITE_P(
    Shapes, JsonOutcome,
    ::testing::Values(
        JsonCase{
            "CheckFailed",
            {"--diameter", "300", "--weight", "3.14", "--thickness", "114", "--kfactor", "2400"},
            1,
            "{\"error\": \"Diameter error\", \"field\": \"diameter\"}\n"},
        JsonCase{"KFactorCheckFailed",
                 {"--diameter", "57", "--weight", "3.14", "--thickness", "114", "--kfactor", "1"},
                 1,
                 "{\"error\": \"Thickness K factor\", \"field\": \"kfactor\"}\n"},
        JsonCase{"GateStop",
                 {"--diameter", "57", "--weight", "3.14", "--thickness", "114"},
                 3,
                 "{\"error\": \"Leave exactly one of thickness, K factor and strike velocity "
                 "blank\", \"field\": null}\n"}),
    [](const auto& info) { return info.param.name; });

// The value printed for a solve, read back.
double JsonValue(const std::string& out) {
    // Finds the number by its key rather than by parsing the object, which works because value is
    // the last member.
    const std::string key = "\"value\": ";
    const std::size_t at = out.find(key);
    EXPECT_NE(at, std::string::npos) << out;
    double value = 0;
    const char* first = out.data() + at + key.size();
    // from_chars ignores the locale and stops at the first character that is not part of the
    // number, so result.ptr shows what follows it.
    const auto result = std::from_chars(first, out.data() + out.size(), value);
    // Nothing but the closing brace and newline may remain; a further member after value would
    // fail here.
    EXPECT_EQ(std::string(result.ptr), "}\n") << out;
    return value;
}

TEST(JsonSolve, KeepsThePaddingAndGivesTheWorkingValue) {
    CliRun run = RunCli({"--diameter", "240", "--thickness", "300", "--weight", "0.2", "--angle",
                         "0", "--strike", "200", "--json"});
    EXPECT_EQ(run.status, 0);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix. The
    // text keeps the two blanks that pad 21, which the plain output "kfactor 21" drops.
    EXPECT_EQ(run.out.rfind("{\"solved\": \"kfactor\", \"text\": \"  21\", \"value\": ", 0), 0u)
        << run.out;
    // The tolerance separates the unrounded 21.498 from the 21 shown as text.
    EXPECT_NEAR(JsonValue(run.out), 21.498, 0.001);

    run = RunCli({"--diameter", "57", "--weight", "3.14", "--angle", "0", "--kfactor", "2400",
                  "--strike", "973.8", "--json"});
    EXPECT_EQ(run.out.rfind("{\"solved\": \"thickness\", \"text\": \"114.0\", \"value\": ", 0), 0u)
        << run.out;
    EXPECT_NEAR(JsonValue(run.out), 113.994, 0.001);  // millimetres, not decimetres
}

// The value is the shortest text that reads back as the very double solved:
// the same as the window's working variable after the same Go.
TEST(JsonSolve, ValueIsTheShortestRoundTrip) {
    std::vector<std::string> args = Defaults();
    args.push_back("--json");
    const CliRun run = RunCli(args);
    // The same inputs as Defaults(), which must be changed together with these. The boxes take
    // diameter, thickness, weight, angle, K factor and strike in that order, and the empty last
    // one is what the form solves.
    MemoryEditBox d{"57"}, t{"114"}, w{"3.14"}, a{"0"}, k{"2400"}, v{""};
    MemoryStatusPanel status;
    TForm1 form{
        {.Edit1 = d, .Edit2 = t, .Edit3 = w, .Edit4 = a, .Edit5 = k, .Edit6 = v, .Status = status}};
    form.FormActivate();
    form.Button1Click();
    // The number behind the displayed 973.8, before it is rounded for the edit box.
    const double solved = form.State().Strike;
    // to_chars without a format or precision writes the shortest digits that read back as the same
    // double, and 64 characters are more than any double needs. It adds no terminator, so the
    // string below is built from the returned end.
    char shortest[64];
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, solved).ptr;
    EXPECT_EQ(run.out, "{\"solved\": \"strike\", \"text\": \"973.8\", \"value\": " +
                           std::string(shortest, end) + "}\n");
    // Exact equality is intended: a value printed with a digit too few would read back as a
    // neighbouring double.
    EXPECT_EQ(JsonValue(run.out), solved);
}

// The exit status is not stored because the test expects 2 for all these cases. A case without
// `json` expects an empty standard output.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;    // the first line of standard error
    const char* json = "";  // standard output: the object when --json is given
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, NamesTheFaultThenShowsTheUsage) {
    const UsageCase& c = GetParam();
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, c.json);
    // Just the first line is compared whole; the usage text after it can change without touching
    // these cases.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
    // The newline in the searched text makes the usage start a line of its own below the message.
    EXPECT_NE(run.err.find("\nusage: demarre-cli"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageError,
    ::testing::Values(
        UsageCase{"UnknownOption",
                  {"--diameter", "57", "--speed", "3"},
                  "demarre-cli: unknown option '--speed'"},
        UsageCase{"MissingValue",
                  {"--diameter", "57", "--weight"},
                  "demarre-cli: '--weight' needs a value"},
        UsageCase{"StrayArgument",
                  {"--diameter", "57", "3.14"},
                  "demarre-cli: unexpected argument '3.14'"},
        UsageCase{
            "GivenTwice", {"--angle", "0", "--angle=5"}, "demarre-cli: '--angle' is given twice"},
        UsageCase{"CsvWithJson",
                  {"--csv", "-", "--json"},
                  "demarre-cli: --json does not apply to --csv",
                  "{\"error\": \"--json does not apply to --csv\", \"field\": null, \"usage\": "
                  "true}\n"},
        UsageCase{"JsonAfterTheFault",
                  {"--speed", "3", "--json"},
                  "demarre-cli: unknown option '--speed'",
                  "{\"error\": \"unknown option '--speed'\", \"field\": null, \"usage\": true}\n"},
        UsageCase{"JsonBeforeAMissingValue",
                  {"--json", "--weight"},
                  "demarre-cli: '--weight' needs a value",
                  "{\"error\": \"'--weight' needs a value\", \"field\": null, \"usage\": true}\n"},
        UsageCase{"JsonAsAValueIsNotTheSwitch",
                  {"--diameter", "--json", "7"},
                  "demarre-cli: unexpected argument '7'"},
        UsageCase{"TerminalEscapesAreShownEscaped",
                  {"x\x1b]0;title\a", "--json"},
                  "demarre-cli: unexpected argument 'x\\e]0;title\\x07'",
                  "{\"error\": \"unexpected argument 'x\\u001b]0;title\\u0007'\", \"field\": null, "
                  "\"usage\": true}\n"},
        UsageCase{"CsvWithAField",
                  {"--csv", "-", "--diameter", "57"},
                  "demarre-cli: --csv takes its fields from the file, not from options"},
        UsageCase{"CsvWithoutFile", {"--csv"}, "demarre-cli: '--csv' needs a value"}),
    [](const auto& info) { return info.param.name; });

// The diameter alone could not be solved, so a status of 0 shows that --help takes precedence over
// the fields around it.
TEST(Help, GoesToStandardOutput) {
    const CliRun run = RunCli({"--diameter", "57", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: demarre-cli", 0), 0u);
    EXPECT_EQ(run.err, "");
}

TEST(Help, ListsEveryCommandWithAnExampleThatRuns) {
    const CliRun run = RunCli({"--help"});
    ASSERT_EQ(run.status, 0);
    for (const std::string command : {"solve", "sweep", "fit", "run"}) {
        // The indentation is part of the search, so an example is told apart from other mentions
        // of the command. Changing the layout of the help text means changing this string.
        const std::string example = "            demarre-cli " + command + " ";
        const std::size_t at = run.out.find(example);
        ASSERT_NE(at, std::string::npos) << command;
        // The example itself works, from the top of the project.
        std::vector<std::string> args;
        // Steps back over the final blank and the command word, so the line begins at the command
        // and leaves out the program's name. For "solve" the searched text has 30 characters, and
        // 30 - 5 - 1 = 24 is the offset of the "s".
        const std::size_t from = at + example.size() - command.size() - 1;
        const std::string line = run.out.substr(from, run.out.find('\n', from) - from);
        // Splits at single blanks and knows no shell quoting, so an example in the help with a
        // quoted argument would be cut apart, and a double blank would yield an empty argument.
        for (std::size_t start = 0; start < line.size();) {
            // For the last word find returns npos, which min turns into the line's length; start
            // then passes the end and the loop stops.
            const std::size_t end = std::min(line.find(' ', start), line.size());
            std::string word = line.substr(start, end - start);
            // Drops the 8 letters of "examples" but keeps the slash, so the path works from
            // whatever directory the test runs in.
            if (word.starts_with("examples/"))
                word = std::string(DEMARRE_EXAMPLES) + word.substr(8);
            args.push_back(word);
            start = end + 1;
        }
        EXPECT_EQ(RunCli(args).status, 0) << line;
    }
}

// An empty command line must not be taken for a solve with every field blank, hence the check that
// no field error is reported.
TEST(Help, NoArgumentsAtAllPrintsTheUsageAndExits2) {
    const CliRun run = RunCli({});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: demarre-cli"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Diameter error"), std::string::npos);

    const CliRun version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    // The prefix alone is checked, so a new version number needs no change here.
    EXPECT_EQ(version.out.rfind("demarre-cli ", 0), 0u);
}

// A file whose rows cover every outcome, in CRLF, with quoted cells, extra
// columns, a short row, a byte order mark and a malformed last line.
TEST(CsvBatch, MixedFileWritesEveryRowBeforeTheFault) {
    const CliRun run = RunCli({"--csv", std::string(DEMARRE_CLI_DATA) + "/mixed.csv"});
    EXPECT_EQ(run.out, ReadDataFile("mixed.expected.csv"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "demarre-cli: " + std::string(DEMARRE_CLI_DATA) +
                           "/mixed.csv: line 19: a quoted cell is never closed\n");
}

TEST(CsvBatch, StandardInputReadWholeExitsZeroDespiteFailedRows) {
    // The columns stand in an order of their own and answers go into the blank cell of their row:
    // 973.8 under strike in the first, 21 without its padding under kfactor in the third. The last
    // line has no newline, yet its output row gets one.
    const CliRun run = RunCli({"--csv", "-"},
                              "strike,kfactor,diameter,weight,thickness\n"
                              ",2400,57,3.14,114\n"
                              ",2400,300,3.14,114\n"
                              "200,,240,0.2,300\n"
                              ",,57,3.14,114");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "strike,kfactor,diameter,weight,thickness,status\n"
              "973.8,2400,57,3.14,114,\n"
              ",2400,300,3.14,114,Diameter error\n"
              "200,21,240,0.2,300,\n"
              ",,57,3.14,114,\"" +
                  kGate + "\"\n");
}

// A header without a column for the quantity a row solves still gets its
// answer: the missing solvable columns are added before status.
TEST(CsvBatch, SolvedQuantityWithoutAColumnIsAdded) {
    // Row a has strike as its one blank and solves it in the added column. Rows b and c leave a
    // second quantity blank besides the absent strike, so both stop at the gate. The unknown
    // column gun passes through unchanged.
    const CliRun run = RunCli({"--csv", "-"},
                              "gun,diameter,weight,angle,thickness,kfactor\n"
                              "a,57,3.14,0,114,2400\n"
                              "b,57,3.14,0,114,\n"
                              "c,57,3.14,0,,2400\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "gun,diameter,weight,angle,thickness,kfactor,strike,status\n"
              "a,57,3.14,0,114,2400,973.8,\n"
              "b,57,3.14,0,114,,,\"" +
                  kGate +
                  "\"\n"
                  "c,57,3.14,0,,2400,,\"" +
                  kGate + "\"\n");
}

// Holds the whole input and the whole output; status 0 and an empty standard error are required of
// every case by the test.
struct BatchCase {
    const char* name;
    std::string input;
    std::string out;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class BatchShape : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchShape, AnswersEveryRowAndReadsTheFileWhole) {
    const BatchCase& c = GetParam();
    const CliRun run = RunCli({"--csv", "-"}, c.input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.out);
}

// The output keeps the input's line ending, be it CR, LF or CRLF. A cell is quoted only if its
// content needs it: "57" loses its quotes, while a name containing a CR keeps them. A status
// column already present is overwritten, so "old" becomes empty on success and the message on
// failure. A row of 5 cells under a header of 4 keeps its first 4, is not solved and says why in
// status. Blank lines are copied as they are.
INSTANTIATE_TEST_SUITE_P(
    Files, BatchShape,
    ::testing::Values(
        BatchCase{"CrOnlyLinesAreRows",
                  "diameter,weight,angle,thickness,kfactor,strike\r57,3.14,0,114,2400,\r"
                  "57,3.14,0,,2400,973.8",
                  "diameter,weight,angle,thickness,kfactor,strike,status\r"
                  "57,3.14,0,114,2400,973.8,\r57,3.14,0,114.0,2400,973.8,\r"},
        BatchCase{"CrOnlyQuotedCellKeepsItsCr",
                  "name,diameter,weight,thickness,kfactor\r\"a\rb\",57,3.14,114,2400\r",
                  "name,diameter,weight,thickness,kfactor,strike,status\r"
                  "\"a\rb\",57,3.14,114,2400,973.8,\r"},
        BatchCase{"StatusColumnIsReused",
                  "Status,diameter,weight,thickness,kfactor\nold,57,3.14,114,2400\nold,300,1,1,1\n",
                  "Status,diameter,weight,thickness,kfactor,strike\n,57,3.14,114,2400,973.8\n"
                  "Diameter error,300,1,1,1,\n"},
        BatchCase{"StatusColumnInAQuotedRow",
                  "diameter,status,weight,thickness,kfactor,strike\n\"57\",x,3.14,114,2400,\n",
                  "diameter,status,weight,thickness,kfactor,strike\n57,,3.14,114,2400,973.8\n"},
        BatchCase{"BlankLinesStayBlank",
                  "diameter,weight,thickness,kfactor\r\n\r\n57,3.14,114,2400\r\n\r\n",
                  "diameter,weight,thickness,kfactor,strike,status\r\n\r\n"
                  "57,3.14,114,2400,973.8,\r\n\r\n"},
        BatchCase{"WiderRowSaysSoAndTheBatchGoesOn",
                  "diameter,weight,thickness,kfactor\n57,3.14,114,2400,9\n\"57\",3.14,114,2400\n",
                  "diameter,weight,thickness,kfactor,strike,status\n"
                  "57,3.14,114,2400,,\"a row of 5 cells, more than the 4 of the header\"\n"
                  "57,3.14,114,2400,973.8,\n"},
        BatchCase{"NoAngleColumnIsZeroDegrees",
                  "diameter,weight,thickness,kfactor\n57,3.14,114,2400\n",
                  "diameter,weight,thickness,kfactor,strike,status\n57,3.14,114,2400,973.8,\n"}),
    [](const auto& info) { return info.param.name; });

// `out` shows how far the batch got: empty when the header is refused, the extended header when
// the first row is malformed, and answered rows as well when the fault comes later.
struct MalformedCase {
    const char* name;
    const char* input;
    const char* out;  // what is written before the fault
    const char* message;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedCsv : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedCsv, StopsWithTheLineNumber) {
    const MalformedCase& c = GetParam();
    const CliRun run = RunCli({"--csv", "-"}, c.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.out);
    // Input from "-" is called "standard input" where a file would be named by its path.
    EXPECT_EQ(run.err, std::string("demarre-cli: standard input: ") + c.message + "\n");
}

// Header names are matched without regard to case or surrounding blanks, so " DIAMETER" repeats
// "diameter". An unclosed quote swallows the rest of the input, and the line reported is the one
// where it opened: 3, though the text runs on for further lines. The range fault in the row before
// it, diameter 300, does not stop the batch.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedCsv,
    ::testing::Values(
        MalformedCase{"Empty", "", "", "line 1: the input is empty: no header row"},
        MalformedCase{"NoKnownColumn", "name,calibre\nx,57\n", "",
                      "line 1: the header names none of the columns diameter, weight, angle, "
                      "thickness, kfactor, strike"},
        MalformedCase{"DuplicatedColumn", "diameter,Weight, DIAMETER\n", "",
                      "line 1: the column diameter appears twice in the header"},
        MalformedCase{"NoWeightColumn", "diameter,angle,thickness,kfactor\n57,0,114,2400\n", "",
                      "line 1: the header has no column weight, which every row needs"},
        MalformedCase{"NoDiameterColumnOnACrLine", "weight,strike\r3.14,\r", "",
                      "line 1: the header has no column diameter, which every row needs"},
        MalformedCase{"UnterminatedQuoteNamesItsOpeningLine", "diameter,weight\n300,1\n\"57\n\n\n",
                      "diameter,weight,thickness,kfactor,strike,status\n300,1,,,,Diameter error\n",
                      "line 3: a quoted cell is never closed"},
        MalformedCase{"TextAfterClosingQuote", "diameter,weight\n\"57\"x,1\n",
                      "diameter,weight,thickness,kfactor,strike,status\n",
                      "line 2: text after the closing quote of a cell"}),
    [](const auto& info) { return info.param.name; });

TEST(CsvBatch, MissingOrUnreadableFileExitsOne) {
    // Here opening fails, and the reason after the path is the system's own error text.
    CliRun run = RunCli({"--csv", "/nonexistent/table.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "demarre-cli: cannot open /nonexistent/table.csv: No such file or directory\n");

    // A directory gets past the opening and fails at the first read, so the message differs:
    // "cannot read the input" rather than "cannot open".
    run = RunCli({"--csv", DEMARRE_CLI_DATA});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "demarre-cli: " + std::string(DEMARRE_CLI_DATA) +
                           ": cannot read the input: Is a directory\n");
}

}  // namespace
}  // namespace demarre::testing
