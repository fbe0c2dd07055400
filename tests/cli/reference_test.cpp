// These replays detect change, not error: they hold the program to what it
// once answered, right or wrong; the other suites say what is right.
//
// The program against its recorded outputs: thousands of single solves, plain
// and --json, and a set of CSV batches, each compared byte for byte (standard
// output, standard error, exit status) with what tests/reference/generate.py
// recorded. Any change of output shows up here first.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/cli/run_cli.h"

namespace demarre::testing {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing reference file " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    throw std::runtime_error("bad escape in a reference file");
}

// Undoes generate.py's escape().
std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        const char kind = text.at(++i);
        switch (kind) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x':
                out += static_cast<char>(HexDigit(text.at(i + 1)) * 16 + HexDigit(text.at(i + 2)));
                i += 2;
                break;
            default:
                out += kind;
        }
    }
    return out;
}

std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> cells;
    for (;;) {
        const std::size_t tab = line.find('\t');
        cells.push_back(Unescape(line.substr(0, tab)));
        if (tab == std::string_view::npos) return cells;
        line.remove_prefix(tab + 1);
    }
}

std::vector<std::vector<std::string>> ReadCases(const std::string& name) {
    std::istringstream lines(ReadFile(std::string(DEMARRE_REFERENCE_DATA) + "/" + name));
    std::vector<std::vector<std::string>> cases;
    for (std::string line; std::getline(lines, line);) cases.push_back(SplitTabs(line));
    return cases;
}

std::string Shown(const std::vector<std::string>& args) {
    std::string shown = "demarre-cli";
    for (const std::string& arg : args) shown += " '" + arg + "'";
    return shown;
}

// Where long double is not x87 extended (aarch64's is IEEE binary128), the
// classic texts are the same, but a JSON "value" (the double nearest a long
// double worked out in other bits) may differ in its last bits: there the
// two outputs agree when all else is equal and each value lies within a few
// units in the last place of the recorded one.
bool AgreesButForLastBits(std::string_view got, std::string_view recorded) {
    if (std::numeric_limits<long double>::digits == 64) return false;
    constexpr std::string_view kKey = "\"value\": ";
    for (;;) {
        const std::size_t at = got.find(kKey), recordedAt = recorded.find(kKey);
        if (at == std::string_view::npos || recordedAt == std::string_view::npos)
            return got == recorded;
        if (got.substr(0, at + kKey.size()) != recorded.substr(0, recordedAt + kKey.size()))
            return false;
        got.remove_prefix(at + kKey.size());
        recorded.remove_prefix(recordedAt + kKey.size());
        const std::string gotText(got.substr(0, got.find_first_of(",}")));
        const std::string recordedText(recorded.substr(0, recorded.find_first_of(",}")));
        const double a = std::strtod(gotText.c_str(), nullptr);
        const double b = std::strtod(recordedText.c_str(), nullptr);
        if (!(std::abs(a - b) <= 4 * std::numeric_limits<double>::epsilon() * std::abs(b)))
            return false;
        got.remove_prefix(gotText.size());
        recorded.remove_prefix(recordedText.size());
    }
}

// Each file of single solves is replayed in shards, every kShards-th case
// in one, so that ctest runs them side by side and no one test runs long
// (each case starts the program; under the sanitizers a whole file took
// minutes).
constexpr std::size_t kShards = 8;

// Replays one shard of a file of single solves; stops reporting after a
// screenful.
void Replay(const std::string& name, std::size_t shard) {
    const auto cases = ReadCases(name);
    ASSERT_GT(cases.size(), 1000u);
    int failures = 0;
    for (std::size_t i = shard; i < cases.size(); i += kShards) {
        const auto& c = cases[i];
        ASSERT_GE(c.size(), 3u);
        const std::vector<std::string> args(c.begin() + 3, c.end());
        const CliRun run = RunCli(args);
        if (run.status == std::stoi(c[0]) && run.err == c[2] &&
            (run.out == c[1] || AgreesButForLastBits(run.out, c[1])))
            continue;
        ADD_FAILURE() << Shown(args) << "\n  exit " << run.status << ", recorded " << c[0]
                      << "\n  stdout [" << run.out << "], recorded [" << c[1] << "]"
                      << "\n  stderr [" << run.err << "], recorded [" << c[2] << "]";
        if (++failures == 20) FAIL() << "stopping after 20 differences";
    }
}

class ReferenceShard : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ReferenceShard, SingleSolvesPrintAsRecorded) { Replay("single.txt", GetParam()); }

TEST_P(ReferenceShard, JsonSolvesPrintAsRecorded) { Replay("json.txt", GetParam()); }

INSTANTIATE_TEST_SUITE_P(Reference, ReferenceShard, ::testing::Range<std::size_t>(0, kShards));

TEST(Reference, BatchesWriteAsRecorded) {
    const auto batches = ReadCases("batches.txt");
    ASSERT_FALSE(batches.empty());
    for (const auto& b : batches) {
        ASSERT_EQ(b.size(), 3u);
        const std::string folder = std::string(DEMARRE_REFERENCE_DATA) + "/batches/";
        // The default thread count, one thread, and more threads than cores.
        for (const char* jobs : {"--jobs=2", "--jobs=1", "--jobs=5"}) {
            const CliRun run = RunCli({"--csv", "-", jobs}, ReadFile(folder + b[0] + ".csv"));
            SCOPED_TRACE(b[0] + " " + jobs);
            EXPECT_EQ(run.status, std::stoi(b[1]));
            EXPECT_TRUE(run.out == ReadFile(folder + b[0] + ".out")) << "stdout differs";
            EXPECT_EQ(run.err, b[2]);
        }
    }
}

}  // namespace
}  // namespace demarre::testing
