// What the program says when things go wrong: outside text shown without its
// control bytes, and a failed write of the output reported with a status of
// its own.

#include "cli/messages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "tests/cli/run_cli.h"

namespace demarre::testing {
namespace {

// Byte strings go through cli::Printable in one table of cases, and whole runs of the program go
// through another, with standard output sent to a full device or closed. Each table is a
// parameterized suite: a case struct, a PrintTo that names it, an empty fixture, one TEST_P body
// and the list of values. The plain tests at the end run the program again, to show that file
// names and option values reach its messages escaped and that a run with nothing on standard
// output keeps its ordinary status.
struct PrintableCase {
    // Also becomes the last part of the test's name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* name;
    // A std::string rather than a C string, so that a case can hold a NUL byte.
    std::string text;
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const PrintableCase& c, std::ostream* os) { *os << c.name; }

class PrintableText : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableText, EscapesWhatATerminalWouldObey) {
    EXPECT_EQ(cli::Printable(GetParam().text), GetParam().shown);
}

// Valid UTF-8 passes unchanged; bytes that do not form it are escaped one by one, such as the
// two-byte slash c0 af or a three-byte sequence cut after two. U+009B is valid UTF-8 but a
// control, so both its bytes are escaped. The literals before "31m" are split because a hex escape
// takes in every hex digit after it, and the NUL case gives its length, 4, since the text would
// otherwise end after "a".
INSTANTIATE_TEST_SUITE_P(
    Bytes, PrintableText,
    ::testing::Values(PrintableCase{"PlainAscii", "--speed 3.14", "--speed 3.14"},
                      PrintableCase{"TitleSequence", "x\x1b]0;title\a", "x\\e]0;title\\x07"},
                      PrintableCase{"CommonControls", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
                      PrintableCase{"NulAndDel", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
                      PrintableCase{"BackslashIsDoubledSoEscapesStayUnambiguous", "a\\e", "a\\\\e"},
                      PrintableCase{"Utf8Letters", "Kal\xc3\xa9 \xe2\x88\x9a \xf0\x9f\x94\xab",
                                    "Kal\xc3\xa9 \xe2\x88\x9a \xf0\x9f\x94\xab"},
                      PrintableCase{"C1ControlInUtf8",
                                    "\xc2\x9b"
                                    "31m",
                                    "\\xc2\\x9b31m"},
                      PrintableCase{"EightBitCsi",
                                    "\x9b"
                                    "31m",
                                    "\\x9b31m"},
                      PrintableCase{"Latin1Byte", "caf\xe9!", "caf\\xe9!"},
                      PrintableCase{"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
                      PrintableCase{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                      PrintableCase{"CutSequenceAtTheEnd", "a\xe2\x88", "a\\xe2\\x88"}),
    [](const auto& info) { return info.param.name; });

// Enough input for a result, so that the run has something to write and the write can fail.
const std::vector<std::string> kSolve = {"--diameter",  "57",  "--weight",  "3.14", "--angle", "0",
                                         "--thickness", "114", "--kfactor", "2400"};

// One run of the program whose output cannot be written.
struct WriteCase {
    const char* name;
    std::vector<std::string> args;
    const char* output;  // where standard output goes; null: closed
    // The system's own text for the error: a full device and a closed descriptor must be told
    // apart.
    const char* reason;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class FailedWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(FailedWrite, IsReportedWithItsOwnStatus) {
    const WriteCase& c = GetParam();
    const CliRun run = RunCliWithOutput(c.args, c.output);
    EXPECT_EQ(run.status, cli::kExitWriteFailed);
    // The whole of standard error is compared, so a second message or a warning would fail the
    // case too.
    EXPECT_EQ(run.err, std::string("demarre-cli: cannot write the output: ") + c.reason + "\n");
}

// Help, JSON, a single solve, the batch and the solved rows are each covered, one of them with two
// jobs, so no way of writing may lose the error. DEMARRE_CLI_DATA is a string literal joined to
// the file name at compile time.
INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedWrite,
    ::testing::Values(WriteCase{"SolveToAFullDisk", kSolve, "/dev/full", "No space left on device"},
                      WriteCase{"SolveToAClosedOutput", kSolve, nullptr, "Bad file descriptor"},
                      WriteCase{"JsonToAFullDisk",
                                {"--json", "--diameter", "300"},
                                "/dev/full",
                                "No space left on device"},
                      WriteCase{
                          "HelpToAFullDisk", {"--help"}, "/dev/full", "No space left on device"},
                      WriteCase{"HelpToAClosedOutput", {"--help"}, nullptr, "Bad file descriptor"},
                      WriteCase{"BatchToAFullDisk",
                                {"--csv", DEMARRE_CLI_DATA "/mixed.csv"},
                                "/dev/full",
                                "No space left on device"},
                      WriteCase{"BatchToAClosedOutput",
                                {"--csv", DEMARRE_CLI_DATA "/mixed.csv"},
                                nullptr,
                                "Bad file descriptor"},
                      WriteCase{"RowsToAFullDisk",
                                {"solve", "--csv", DEMARRE_CLI_DATA "/mixed.csv"},
                                "/dev/full",
                                "No space left on device"},
                      WriteCase{"RowsToAClosedOutput",
                                {"solve", "--csv", DEMARRE_CLI_DATA "/mixed.csv", "--jobs", "2"},
                                nullptr,
                                "Bad file descriptor"},
                      WriteCase{"JsonRowsToAFullDisk",
                                {"solve", "--csv", DEMARRE_CLI_DATA "/mixed.csv", "--json"},
                                "/dev/full",
                                "No space left on device"}),
    [](const auto& info) { return info.param.name; });

// A failed check writes nothing to standard output, so there is no write to fail.
TEST(FailedWrite, MessagesOnStandardErrorAloneStillCount) {
    // With --json the same arguments do write to standard output, and the table above expects the
    // write failure's status for them.
    const CliRun run = RunCliWithOutput({"--diameter", "300"}, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Diameter error\n");
}

TEST(Escaping, FileNameInAMessage) {
    // ESC [2J clears a terminal's screen; the message must show it as the visible text \e[2J.
    const CliRun run = RunCli({"--csv", "/nonexistent/\x1b[2Jx.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "demarre-cli: cannot open /nonexistent/\\e[2Jx.csv: No such file or directory\n");
}

// The solve command has its own message prefix, and its file name must be escaped as well.
TEST(Escaping, FileNameOfSolvedRows) {
    const CliRun run = RunCli({"solve", "--csv", "/nonexistent/\x1b[2Jx.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err,
        "demarre-cli solve: cannot open /nonexistent/\\e[2Jx.csv: No such file or directory\n");
}

TEST(Escaping, IgnoredValueInAWarning) {
    // The other options suffice for a result, so the unreadable strike costs only a warning and
    // the status stays 0.
    const CliRun run = RunCli({"--diameter", "57", "--weight", "3.14", "--thickness", "114",
                               "--kfactor", "2400", "--strike", "\x1b[8m"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "demarre-cli: warning: --strike '\\e[8m' is not a number; taken as blank\n");
}

}  // namespace
}  // namespace demarre::testing
