// For any six field texts, demarre-cli gives what the window's Go sequence
// gives: the same solved text, the same message or the same stop. Random
// rows of tricky texts go through the program in one CSV file (and a sample
// through single solves), and each is held to a form driven directly.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "classic/go_form.h"
#include "cli/streams.h"
#include "engine/io/csv_reader.h"
#include "engine/io/csv_writer.h"
#include "solver/form1.h"
#include "solver/memory_controls.h"
#include "tests/cli/run_cli.h"

namespace demarre::testing {
namespace {

// Texts near and far from every range, and texts that are not numbers.
// clang-format off
const std::vector<std::string> kPool = {
    "", " ", "  ", "abc", "57", " 57", "57 ", "5,7", "2e1", "20", "240", "19.99", "240.01",
    "3.14", "0.2", "0.1999999999999999", "200", "0", "-0", ".", "+.", "45", "46", "-1", "114",
    "300", "20.0", "2400", "2000", "3e3", "1500", "973.8", "1200", "200", "5000", "1e400",
    "1e5000", "-1e400", "0e5120", "1e-400", "12345678901234567890123", "0.000000000000000000001e21",
    "\"57\"", "57\n", "e5", "1e", "+", "-", "100", "1000", "250.5", "30", "22.5", "0.7"};
// clang-format on

// What the window shows after one Go on these texts: the solved field and
// its text, or the failed field and the status text, or a gate stop.
struct WindowAnswer {
    GoOutcome::Kind kind;
    Quantity field;
    std::string text;
};

WindowAnswer GoInWindow(const std::array<std::string, 6>& t) {
    // Quantity order: diameter, weight, angle, thickness, kfactor, strike.
    MemoryEditBox d{t[0]}, w{t[1]}, a{t[2]}, th{t[3]}, k{t[4]}, v{t[5]};
    MemoryStatusPanel status;
    TForm1 form{{.Edit1 = d,
                 .Edit2 = th,
                 .Edit3 = w,
                 .Edit4 = a,
                 .Edit5 = k,
                 .Edit6 = v,
                 .Status = status}};
    form.FormActivate();
    const GoOutcome outcome = form.Button1Click();
    const MemoryEditBox* solved[] = {&d, &w, &a, &th, &k, &v};
    std::string text = outcome.kind == GoOutcome::Kind::Solved
                           ? solved[static_cast<int>(outcome.field)]->Text()
                           : status.Text();
    return {outcome.kind, outcome.field, text};
}

std::array<std::string, 6> RandomTexts(std::mt19937_64& random) {
    std::array<std::string, 6> texts;
    for (std::string& text : texts) text = kPool[random() % kPool.size()];
    // Mostly plausible rows, so that every kind of outcome is common.
    if (random() % 2) {
        texts[0] = "57";
        texts[1] = "3.14";
        texts[2] = random() % 2 ? "0" : "30";
        const std::size_t blank = 3 + random() % 3;
        texts[blank] = random() % 2 ? "" : " ";
    }
    return texts;
}

TEST(Agreement, CsvRowsAnswerAsTheWindowDoes) {
    std::mt19937_64 random(4);
    // Columns in another order, with a passenger column between them.
    const std::array<int, 6> order = {5, 2, 0, 4, 1, 3};
    std::string input = "strike,angle,id,diameter,kfactor,weight,thickness\n";
    std::vector<std::array<std::string, 6>> rows;
    for (int row = 0; row < 3000; ++row) {
        rows.push_back(RandomTexts(random));
        cli::StringSink sink;
        cli::OutputBuffer out(sink);
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i == 2) out.Append(std::to_string(row) + ",");
            engine::AppendCsvCell(out, rows.back()[order[i]]);
            out.Append(i + 1 < order.size() ? "," : "\n");
        }
        out.Flush();
        input += sink.text;
    }
    const CliRun run = RunCli({"--csv", "-"}, input);
    ASSERT_EQ(run.status, 0) << run.err;

    cli::MemorySource source(run.out);
    engine::CsvReader reader(source);
    ASSERT_EQ(reader.Next(), engine::CsvReader::Result::Record);
    // Output column of each field: the input's, with the id column counted.
    const std::array<int, 6> column = {3, 5, 1, 6, 4, 0};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        ASSERT_EQ(reader.Next(), engine::CsvReader::Result::Record) << "row " << row;
        const std::vector<std::string_view>& cells = reader.Cells();
        ASSERT_EQ(cells.size(), 8u);
        ASSERT_EQ(cells[2], std::to_string(row));
        const WindowAnswer want = GoInWindow(rows[row]);
        const std::string_view status = cells[7];
        switch (want.kind) {
            case GoOutcome::Kind::Solved:
                EXPECT_EQ(status, "") << "row " << row;
                EXPECT_EQ(cells[column[static_cast<int>(want.field)]],
                          classic::TrimPadding(want.text))
                    << "row " << row;
                break;
            case GoOutcome::Kind::CheckFailed:
                EXPECT_EQ(status, want.text) << "row " << row;
                break;
            case GoOutcome::Kind::GateStop:
                EXPECT_EQ(status, classic::kGateMessage) << "row " << row;
                break;
        }
        // Every cell but the solved one comes back as it went in.
        for (int f = 0; f < 6; ++f) {
            if (want.kind == GoOutcome::Kind::Solved && static_cast<int>(want.field) == f) continue;
            EXPECT_EQ(cells[column[f]], rows[row][f]) << "row " << row << " field " << f;
        }
    }
    EXPECT_EQ(reader.Next(), engine::CsvReader::Result::End);
}

TEST(Agreement, SingleSolvesAnswerAsTheWindowDoes) {
    std::mt19937_64 random(5);
    for (int i = 0; i < 40; ++i) {
        const std::array<std::string, 6> texts = RandomTexts(random);
        std::vector<std::string> args;
        for (int f = 0; f < 6; ++f)
            if (!texts[f].empty() || random() % 2)
                args.insert(args.end(), {"--" + std::string(classic::kFieldNames[f]), texts[f]});
        CliRun run = RunCli(args);
        // Warnings about values taken as blank come first; the outcome is
        // what the window shows.
        while (run.err.rfind("demarre-cli: warning: ", 0) == 0)
            run.err.erase(0, run.err.find('\n') + 1);
        const WindowAnswer want = GoInWindow(texts);
        switch (want.kind) {
            case GoOutcome::Kind::Solved:
                EXPECT_EQ(run.status, 0);
                EXPECT_EQ(run.err, "");
                EXPECT_EQ(run.out, std::string(classic::FieldName(want.field)) + " " +
                                       std::string(classic::TrimPadding(want.text)) + "\n");
                break;
            case GoOutcome::Kind::CheckFailed:
                EXPECT_EQ(run.status, 1);
                EXPECT_EQ(run.err, want.text + "\n");
                break;
            case GoOutcome::Kind::GateStop:
                EXPECT_EQ(run.status, 3);
                EXPECT_EQ(run.err, std::string(classic::kGateMessage) + "\n");
                break;
        }
    }
}

}  // namespace
}  // namespace demarre::testing
