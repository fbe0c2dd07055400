// solve --csv: rows of a CSV file through the general relation, read by
// column name and unit suffix, answered in a column named with its unit, on
// the classic batch's streaming and threads.

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "cli/row_batch.h"
#include "cli/streams.h"
#include "tests/cli/run_cli.h"

namespace demarre::testing {
namespace {

// The options follow solve --csv - on the command line, and out is the whole expected output. The
// name becomes part of the test's name, so it must be unique in its suite and made of letters and
// digits.
struct RowsCase {
    const char* name;
    std::vector<std::string> options;
    std::string input;
    std::string out;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class SolveRows : public ::testing::TestWithParam<RowsCase> {};

// The exit status is 0 and standard error is empty even when some rows have no answer: the reason
// for such a row stands in its status cell, or in its error field with --json.
TEST_P(SolveRows, AnswersEveryRow) {
    const RowsCase& c = GetParam();
    std::vector<std::string> args = {"solve", "--csv", "-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(args, c.input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.out);
}

// The blank quantity of a row is the one solved. Its answer goes to a column named with the unit,
// added at the end unless the input already has it: in the first case row s fills the new
// strike_m_s, while row k fills kfactor itself, which has no unit. Row k gives 2399.91 and not
// 2400 because its strike, 973.8, is a rounded 973.836. A blank angle counts as 0 when another
// quantity is blank too, unless an option gives it; the row that lacks both angle and thickness is
// refused. Input cells and line endings are kept as they came.
INSTANTIATE_TEST_SUITE_P(
    Tables, SolveRows,
    ::testing::Values(
        RowsCase{
            "EachQuantityInTurnMetric",
            {},
            "name,diameter,weight,angle,thickness,kfactor,strike\n"
            "s,57,3.14,0,114,2400,\nk,57,3.14,0,114,,973.8\nb,57,3.14,0,,2400,973.8\n"
            "a,57,3.14,,114,2400,1100\nm,57,,0,114,2400,973.8\nd,,3.14,0,114,2400,973.8\n",
            "name,diameter,weight,angle,thickness,kfactor,strike,diameter_mm,weight_kg,angle_deg,"
            "thickness_mm,strike_m_s,status,warnings\n"
            "s,57,3.14,0,114,2400,,,,,,973.8362919592839,,\n"
            "k,57,3.14,0,114,2399.910559194599,973.8,,,,,,,\n"
            "b,57,3.14,0,,2400,973.8,,,,113.9939308509583,,,\n"
            "a,57,3.14,,114,2400,1100,,,27.710833194094075,,,,\n"
            "m,57,,0,114,2400,973.8,,3.1402340498575567,,,,,\n"
            "d,,3.14,0,114,2400,973.8,56.99716772542095,,,,,,\n"},
        RowsCase{"UnitSuffixesAnyCaseAndBlanks",
                 {"--kfactor", "2400"},
                 "Diameter_CM , WEIGHT_G,angle_rad,thickness_m,strike_m_s\n5.7,3140,0,0.114,\n",
                 "Diameter_CM , WEIGHT_G,angle_rad,thickness_m,strike_m_s,diameter_mm,weight_kg,"
                 "angle_deg,thickness_mm,status,warnings\n"
                 "5.7,3140,0,0.114,973.836291959284,,,,,,\n"},
        RowsCase{"ImperialSuffixesWithAMetricK",
                 {"--k-units", "metric", "--units", "imperial"},
                 "diameter_in,weight_lb,thickness_in,kfactor,strike_ft_s\n3,13,4,,2500\n",
                 "diameter_in,weight_lb,thickness_in,kfactor,strike_ft_s,status,warnings\n"
                 "3,13,4,2243.7150121197333,2500,,\n"},
        RowsCase{"KConventionColumnPerRow",
                 {"--units", "imperial"},
                 "k_convention,diameter,weight,thickness,kfactor,strike\n"
                 "Imperial,3,13,4,,2500\n,3,13,4,,2500\nmetric,3,13,4,,2500\nfoo,3,13,4,,2500\n",
                 "k_convention,diameter,weight,thickness,kfactor,strike,diameter_in,weight_lb,"
                 "thickness_in,strike_ft_s,status,warnings\n"
                 "Imperial,3,13,4,1498.4034001314465,2500,,,,,,\n"
                 ",3,13,4,1498.4034001314465,2500,,,,,,\n"
                 "metric,3,13,4,2243.7150121197333,2500,,,,,,\n"
                 "foo,3,13,4,,2500,,,,,\"k_convention must be metric or imperial, not 'foo'\",\n"},
        RowsCase{
            "OptionsFillRowsWithoutAValue",
            {"--diameter", "57mm", "--weight", "3.14", "--kfactor", "2400"},
            "range,strike,angle,thickness\n1,973.8,0,\n2,,30,114\n3,973.8,,\n",
            "range,strike,angle,thickness,angle_deg,thickness_mm,strike_m_s,status,warnings\n"
            "1,973.8,0,,,113.9939308509583,,,\n"
            "2,,30,114,,,1124.4892906186392,,\n"
            "3,973.8,,,,,,angle and thickness have no value: leave exactly one quantity blank,\n"},
        RowsCase{"NoAngleColumnIsSquareToThePlate",
                 {},
                 "diameter,weight,thickness,kfactor\n57,3.14,114,2400\n",
                 "diameter,weight,thickness,kfactor,diameter_mm,weight_kg,thickness_mm,strike_m_s,"
                 "status,warnings\n57,3.14,114,2400,,,,973.8362919592839,,\n"},
        RowsCase{"AnswerColumnOfTheSameNameFilledInPlace",
                 {"--diameter", "57", "--weight", "3.14"},
                 "thickness_mm,Status,kfactor,strike_m_s,warnings\n,old,2400,973.8,old\n114,old,,"
                 "973.8,old\n",
                 "thickness_mm,Status,kfactor,strike_m_s,warnings\n"
                 "113.9939308509583,,2400,973.8,\n114,,2399.910559194599,973.8,\n"},
        RowsCase{
            "RowsWithoutAnAnswerSayWhy",
            {},
            "diameter,weight,thickness,kfactor,strike\n57,3.14,114,2400,973.8\n57,0,114,2400,\n"
            "57,1,114,2400,5e400\n\"5\"\"7\",3.14,114,2400,\nab\x1b,3.14,114,2400,\n"
            "57,3.14,,,\n",
            "diameter,weight,thickness,kfactor,strike,diameter_mm,weight_kg,thickness_mm,"
            "strike_m_s,status,warnings\n"
            "57,3.14,114,2400,973.8,,,,,nothing to solve: every quantity has a value,\n"
            "57,0,114,2400,,,,,,weight must be positive and finite (got 0 kg),\n"
            "57,1,114,2400,5e400,,,,,strike must be positive and finite (got inf m/s),\n"
            "\"5\"\"7\",3.14,114,2400,,,,,,\"diameter: unknown unit '\"\"7'\",\n"
            "ab\x1b,3.14,114,2400,,,,,,diameter: 'ab\\e' is not a number,\n"
            "57,3.14,,,,,,,,\"thickness, kfactor and strike have no value: leave exactly one "
            "quantity blank\",\n"},
        RowsCase{"LoneCrLinesBlankLinesAndWideRows",
                 {"--diameter", "57", "--weight", "3.14", "--thickness", "114"},
                 "name,kfactor\r\r\"a\rb\",2400\rc,2400,extra\r\rd\r",
                 "name,kfactor,strike_m_s,status,warnings\r\r"
                 "\"a\rb\",2400,973.8362919592839,,\r"
                 "c,2400,,\"a row of 3 cells, more than the 2 of the header\",\r\r"
                 "d,,,kfactor and strike have no value: leave exactly one quantity blank,\r"},
        RowsCase{
            "CrLfKeptAndShortRowsPadded",
            {"--kfactor", "2400"},
            "diameter,weight,thickness,strike,note\r\n57,3.14,114\r\n",
            "diameter,weight,thickness,strike,note,diameter_mm,weight_kg,thickness_mm,strike_m_s,"
            "status,warnings\r\n57,3.14,114,,,,,,973.8362919592839,,\r\n"},
        RowsCase{
            "JsonLines",
            {"--json", "--kfactor", "2400"},
            "name,diameter,weight,thickness\n\"8.8, Flak\",57,3.14,114\n\nx,0,3.14,114\n",
            "{\"line\": 2, \"row\": {\"name\": \"8.8, Flak\", \"diameter\": \"57\", \"weight\": "
            "\"3.14\", \"thickness\": \"114\"}, \"solved\": \"strike\", \"value\": "
            "973.8362919592839, \"unit\": \"m/s\", \"warnings\": []}\n"
            "{\"line\": 4, \"row\": {\"name\": \"x\", \"diameter\": \"0\", \"weight\": \"3.14\", "
            "\"thickness\": \"114\"}, \"error\": \"diameter must be positive and finite (got 0 "
            "mm)\"}\n"}),
    [](const auto& info) { return info.param.name; });

// The same problem is put in two ways, with units in the option values and with units in the
// column names. Strike is the one quantity left out of both, so it is the one solved.
TEST(SolveRows, AnswerIsTheSingleSolvesValue) {
    // The same five values through solve one at a time: the very double.
    const CliRun single =
        RunCli({"solve", "--diameter", "16in", "--weight", "2700lb", "--angle", "0", "--thickness",
                "12 in", "--kfactor", "2400", "--units", "imperial", "--json"});
    const CliRun rows =
        RunCli({"solve", "--csv", "-", "--units", "imperial", "--json"},
               "diameter_in,weight_lb,angle,thickness_in,kfactor\n16,2700,0,12,2400\n");
    const auto value = [](const std::string& json) {
        // The 9 is the length of the key with its quotes, colon and space. The number runs from
        // there to the next comma and is compared as text, so a difference in the last digit
        // shows.
        const std::size_t at = json.find("\"value\": ") + 9;
        return json.substr(at, json.find(',', at) - at);
    };
    ASSERT_EQ(single.status, 0);
    ASSERT_EQ(rows.status, 0);
    EXPECT_EQ(value(rows.out), value(single.out));
}

// out is what must already have been written when the run stops, and message is the error text
// after the command and the input's name.
struct MalformedCase {
    const char* name;
    const char* input;
    const char* out;
    const char* message;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedRows : public ::testing::TestWithParam<MalformedCase> {};

// A fault in the file's structure ends the run with status 1, unlike a row that merely has no
// answer. Rows answered ahead of the fault are still written.
TEST_P(MalformedRows, StopWithTheLineNumber) {
    const MalformedCase& c = GetParam();
    const CliRun run = RunCli({"solve", "--csv", "-", "--kfactor", "2400"}, c.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, std::string("demarre-cli solve: standard input: ") + c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedRows,
    ::testing::Values(
        MalformedCase{"Empty", "", "", "line 1: the input is empty: no header row"},
        MalformedCase{
            "NoKnownColumn", "name,calibre\nx,57\n", "",
            "line 1: the header names none of the columns diameter, weight, angle, "
            "thickness, kfactor, strike (each bare or with a unit suffix, as diameter_in)"},
        MalformedCase{"TwoColumnsOfOneQuantity", "diameter_mm,Weight, diameter_in\n", "",
                      "line 1: two diameter columns: 'diameter_mm' and ' diameter_in'"},
        MalformedCase{
            "UnterminatedQuoteNamesItsOpeningLine",
            "diameter,weight,angle,thickness\n57,3.14,0,114\n\"57\n\n\n",
            "diameter,weight,angle,thickness,diameter_mm,weight_kg,angle_deg,thickness_mm,"
            "strike_m_s,status,warnings\n57,3.14,0,114,,,,,973.8362919592839,,\n",
            "line 3: a quoted cell is never closed"}),
    [](const auto& info) { return info.param.name; });

// These concern the command line and not the data, so the status is 2 where a malformed file gives
// 1: --jobs without --csv, a thread count of zero, and --working together with --csv.
TEST(SolveRows, UsageErrors) {
    EXPECT_EQ(RunCli({"solve", "--jobs", "2", "--kfactor", "1"}).status, 2);
    EXPECT_EQ(RunCli({"solve", "--csv", "-", "--jobs", "0"}).status, 2);
    EXPECT_EQ(RunCli({"solve", "--csv", "-", "--working"}).status, 2);
}

// Rows of every shape, in random order.
std::string MixedRows(int rows, unsigned seed) {
    // The sequence of mt19937 is fixed by the standard, and the plain remainder below avoids the
    // library's distributions, whose results may differ between implementations. The same seed
    // therefore gives the same text everywhere.
    std::mt19937 random(seed);
    // The shapes mix what makes it hard to cut the text into chunks and keep count of lines: a
    // line break inside quotes, doubled quotes, blank lines, and endings of LF, CR LF and a lone
    // CR. Others are short of cells, have eight cells under a seven-column header, leave two
    // quantities blank, or hold 1e400, which is beyond the range of a double.
    const char* const shapes[] = {"a,57,3.14,0,114,2400,\n",
                                  "b,57,3.14,0,,2400,973.8\n",
                                  "c,300,3.14,0,114,2400,\n",
                                  "\"d, \"\"quoted\"\"\",57,3.14,0,114,,973.8\n",
                                  "\"e\nf\",57,3.14,30,114,2400,\n",
                                  "\n",
                                  "g,57,3.14\n",
                                  "h,57,3.14,0,114,2400,,extra\n",
                                  "i,57,3.14,0,114,,\n",
                                  "j,16 in,2700 lb,,12,2400,2500 ft/s\r\n",
                                  "k,1e400,1,1,1,1,\n",
                                  "l,57,3.14,89,114,2400,\r"};
    std::string text = "name,diameter,weight,angle,thickness,kfactor,strike\n";
    for (int i = 0; i < rows; ++i) text += shapes[random() % std::size(shapes)];
    return text;
}

// The batch is called directly here and not through the program, so that the chunk size can be set
// as well as the number of threads. Neither may change a byte of the output or its order.
TEST(SolveRows, SameBytesOnAnyNumberOfThreads) {
    for (const bool json : {false, true}) {
        // The quote opened at the very end is never closed, so every run also ends in a fault.
        // What was written before it must be the same however the work was divided.
        const std::string input = MixedRows(3000, 7) + "\"open\n";
        // Declared inside the outer loop, so plain and JSON output each get a reference of their
        // own.
        std::string first;
        for (const int jobs : {1, 2, 3, 5}) {
            // A chunk of 64 bytes holds only a few rows, so chunk boundaries come often and work
            // passes between threads many times; 4096 bytes hold many rows.
            for (const std::size_t chunk : {std::size_t{64}, std::size_t{4096}}) {
                // Each run gets a new source, sink and fault, so nothing read, written or reported
                // by one run carries over to the next.
                cli::MemorySource source(input, 1000);
                cli::StringSink sink;
                cli::BatchFault fault;
                cli::RowBatchOptions options;
                options.json = json;
                options.batch = {.jobs = jobs, .chunkBytes = chunk};
                // False is the expected result because of the open quote; the reason is left in
                // fault.
                EXPECT_FALSE(cli::RunRowBatch(source, sink, fault, options));
                EXPECT_EQ(fault.text, "a quoted cell is never closed");
                // The first combination, one thread with 64-byte chunks, becomes the reference,
                // and the other seven are held against it.
                if (first.empty()) first = sink.text;
                EXPECT_EQ(sink.text, first)
                    << "jobs " << jobs << ", chunk " << chunk << ", json " << json;
            }
        }
        // The answers repeat the input cells and add more, so the output must be longer than the
        // input. This keeps runs that all wrote nothing, or stopped early in the same place, from
        // passing as equal.
        EXPECT_GT(first.size(), input.size());
    }
}

}  // namespace
}  // namespace demarre::testing
