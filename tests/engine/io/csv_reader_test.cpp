// The CSV reader and writer: records as RFC 4180 defines them, the faults it
// refuses with their line numbers, and the same answer wherever the input's
// blocks happen to break.

#include "engine/io/csv_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/io/csv_writer.h"

namespace demarre::engine {
namespace {

using Records = std::vector<std::vector<std::string>>;

struct Reading {
    Records records;
    std::vector<long> lines;
    bool failed = false;
    long faultLine = 0;
    std::string fault;
    bool operator==(const Reading&) const = default;
};

// Reads all of `text` with `reader`.
Reading ReadAll(CsvReader& reader) {
    Reading reading;
    for (;;) {
        const CsvReader::Result result = reader.Next();
        if (result == CsvReader::Result::End) break;
        if (result == CsvReader::Result::Error) {
            reading.failed = true;
            reading.faultLine = reader.Line();
            reading.fault = reader.ErrorText();
            break;
        }
        reading.records.emplace_back(reader.Cells().begin(), reader.Cells().end());
        reading.lines.push_back(reader.Line());
    }
    return reading;
}

// Reads all of `text`, handed over `chunk` bytes at a time into a reader
// whose block starts at `block` bytes.
Reading ReadAll(const std::string& text, std::size_t chunk, std::size_t block,
                char delimiter = ',') {
    MemorySource source(text, chunk);
    CsvReader reader(source, block, true, delimiter);
    return ReadAll(reader);
}

struct ReaderCase {
    const char* name;
    std::string input;
    Records records;
    std::vector<long> lines;  // where each record starts
    const char* fault;        // nullptr when the input is read whole
    long faultLine;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class CsvReading : public ::testing::TestWithParam<ReaderCase> {};

// Every case is read with every chunk size up to the input's length and with
// a block small enough to have to grow: the records must not depend on it.
TEST_P(CsvReading, GivesTheRecordsWhateverTheBlockBoundaries) {
    const ReaderCase& c = GetParam();
    const Reading whole = ReadAll(c.input, c.input.size() + 1, 1 << 16);
    EXPECT_EQ(whole.records, c.records);
    EXPECT_EQ(whole.lines, c.lines);
    EXPECT_EQ(whole.failed, c.fault != nullptr);
    if (c.fault) {
        EXPECT_EQ(whole.fault, c.fault);
        EXPECT_EQ(whole.faultLine, c.faultLine);
    }
    for (std::size_t chunk = 1; chunk <= c.input.size(); ++chunk)
        ASSERT_EQ(ReadAll(c.input, chunk, 16), whole) << "chunk " << chunk;
    // Read where it lies, without a source.
    CsvReader inPlace(c.input);
    EXPECT_EQ(ReadAll(inPlace), whole);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvReading,
    ::testing::Values(
        ReaderCase{"Empty", "", {}, {}, nullptr, 0},
        ReaderCase{"NoFinalLineBreak", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}, nullptr, 0},
        ReaderCase{"CrLf", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}, nullptr, 0},
        ReaderCase{"EmptyCells", ",\n,,\n", {{"", ""}, {"", "", ""}}, {1, 2}, nullptr, 0},
        ReaderCase{
            "BlankLineIsOneEmptyCell", "a\n\nb\n", {{"a"}, {""}, {"b"}}, {1, 2, 3}, nullptr, 0},
        ReaderCase{"QuotedCommaAndQuote",
                   "\"a,b\",\"say \"\"hi\"\"\"\n",
                   {{"a,b", "say \"hi\""}},
                   {1},
                   nullptr,
                   0},
        ReaderCase{"QuotedLineBreaksMoveTheLineCount",
                   "\"one\r\ntwo\",x\n\"\n\n\"\nlast\n",
                   {{"one\r\ntwo", "x"}, {"\n\n"}, {"last"}},
                   {1, 3, 6},
                   nullptr,
                   0},
        ReaderCase{"EmptyQuoted", "\"\",\"\"\"\"\n", {{"", "\""}}, {1}, nullptr, 0},
        ReaderCase{"LeadingBlanksKept", " 57, \"x\"\n", {{" 57", " \"x\""}}, {1}, nullptr, 0},
        ReaderCase{"StrayQuoteInPlainCellIsText",
                   "12\" gun,a\"b\n",
                   {{"12\" gun", "a\"b"}},
                   {1},
                   nullptr,
                   0},
        ReaderCase{"LoneCrEndsTheRecord", "a\rb,c\r\n", {{"a"}, {"b", "c"}}, {1, 2}, nullptr, 0},
        ReaderCase{"CrOnlyFile",
                   "a,b\r1,2\r\r3,4",
                   {{"a", "b"}, {"1", "2"}, {""}, {"3", "4"}},
                   {1, 2, 3, 4},
                   nullptr,
                   0},
        ReaderCase{"QuotedLoneCrIsTextAndALine",
                   "\"x\ry\",z\rnext\r",
                   {{"x\ry", "z"}, {"next"}},
                   {1, 3},
                   nullptr,
                   0},
        ReaderCase{"CrAtTheEndEndsTheRecord", "a,b\r", {{"a", "b"}}, {1}, nullptr, 0},
        ReaderCase{"ByteOrderMarkIsNotText",
                   "\xEF\xBB\xBF"
                   "a,b\n",
                   {{"a", "b"}},
                   {1},
                   nullptr,
                   0},
        ReaderCase{"ByteOrderMarkOnly", "\xEF\xBB\xBF", {}, {}, nullptr, 0},
        ReaderCase{
            "UnterminatedQuote", "a\nb,\"c\n\nd", {{"a"}}, {1}, "a quoted cell is never closed", 2},
        ReaderCase{"TextAfterClosingQuote",
                   "a\n\"b\" ,c\n",
                   {{"a"}},
                   {1},
                   "text after the closing quote of a cell",
                   2},
        ReaderCase{"LoneCrAfterClosingQuoteEndsTheRecord",
                   "\"b\"\rc\n",
                   {{"b"}, {"c"}},
                   {1, 2},
                   nullptr,
                   0}),
    [](const auto& info) { return info.param.name; });

// Tab-separated text, as a spreadsheet copies cells: a comma is cell text,
// a quoted cell holds tabs and line breaks, and the faults are the same.
// Cells of every length from 0 to 40 bytes (bytes with the high bit set
// among them), each ended by each byte that can end one: the cell ends at the
// first such byte wherever it falls in the bytes looked at together, and at
// no other byte, with either delimiter.
TEST(CsvReader, EndsEachCellAtItsFirstSpecialByte) {
    for (const char delimiter : {',', '\t'}) {
        const std::string other = delimiter == ',' ? "\t" : ",";
        for (std::size_t length = 0; length <= 40; ++length) {
            std::string cell;
            for (std::size_t i = 0; i < length; ++i)
                cell += i % 7 == 3   ? '\xe9'
                        : i % 5 == 1 ? other[0]
                                     : static_cast<char>('a' + i % 26);
            for (const std::string& end : {std::string(1, delimiter), std::string("\n"),
                                           std::string("\r\n"), std::string("\r")}) {
                const std::string text = cell + end + "last\n" + std::string(20, 'z') + "\n";
                const Reading reading = ReadAll(text, text.size() + 1, 1 << 16, delimiter);
                ASSERT_FALSE(reading.failed) << reading.fault;
                const Records expected = end.size() == 1 && end[0] == delimiter
                                             ? Records{{cell, "last"}, {std::string(20, 'z')}}
                                             : Records{{cell}, {"last"}, {std::string(20, 'z')}};
                ASSERT_EQ(reading.records, expected) << "length " << length << ", delimiter "
                                                     << int{delimiter} << ", end " << int{end[0]};
            }
            // A quote within an unquoted cell is the cell's own text.
            if (length == 0) continue;  // there it would open a quoted cell
            const std::string text = cell + "\"" + cell + "\nnext\n";
            const Reading quoted = ReadAll(text, text.size() + 1, 1 << 16, delimiter);
            ASSERT_EQ(quoted.records, (Records{{cell + "\"" + cell}, {"next"}})) << length;
        }
    }
}

// Records taken whole as their bytes, between records read one at a time,
// under every limit of bytes and records: the same records and lines as a
// plain read, none past the limits, and all that the limits let through.
TEST(CsvReader, TakesQuoteFreeLinesWithinTheLimits) {
    std::mt19937 random(20261218);
    const char* pieces[] = {"57,3.14", "1", "", "\"a,\nb\"", "x\ry", "12345678901234567890",
                            "7,8,9"};
    const char* ends[] = {"\n", "\n", "\n", "\r\n", "\r"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int records = 1 + random() % 60;
        for (int i = 0; i < records; ++i)
            text += std::string(pieces[random() % std::size(pieces)]) +
                    ends[random() % std::size(ends)];
        const Reading plain = ReadAll(text, text.size() + 1, 1 << 16);
        for (const std::size_t maxBytes :
             {std::size_t{1}, std::size_t{9}, std::size_t{40}, std::size_t{1} << 20})
            for (const std::size_t maxRecords :
                 {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
                MemorySource source(text, 1 + random() % 50);
                CsvReader reader(source, 16);
                std::string bytes;
                long recordCount = 0;
                ASSERT_EQ(reader.Next(), CsvReader::Result::Record);  // started, as a batch starts
                bytes.append(reader.RecordBytes());
                ++recordCount;
                for (;;) {
                    std::string chunk;
                    const long nextLine = reader.NextLine();
                    const std::size_t taken =
                        reader.TakeQuoteFreeLines(chunk, maxBytes, maxRecords);
                    if (taken > 0) {
                        // Within the limits: the last line taken started before maxBytes.
                        const std::size_t lastStart =
                            chunk.size() < 2 ? std::string::npos
                                             : chunk.find_last_of('\n', chunk.size() - 2);
                        EXPECT_LT(lastStart == std::string::npos ? 0 : lastStart + 1, maxBytes);
                        EXPECT_EQ(chunk.find('"'), std::string::npos);
                        EXPECT_EQ(chunk.back(), '\n');
                        const Reading again = ReadAll(chunk, chunk.size() + 1, 1 << 16);
                        ASSERT_FALSE(again.failed);
                        EXPECT_EQ(static_cast<long>(taken),
                                  static_cast<long>(again.records.size()));
                        // Lines moved by each LF and each lone CR.
                        long breaks = 0;
                        for (std::size_t i = 0; i < chunk.size(); ++i)
                            breaks += chunk[i] == '\n' ||
                                      (chunk[i] == '\r' &&
                                       (i + 1 == chunk.size() || chunk[i + 1] != '\n'));
                        EXPECT_EQ(reader.NextLine() - nextLine, breaks);
                        // As many as the limits let through, up to the first
                        // record that cannot be taken so (one with a quote,
                        // or none ending in an LF; a line longer than the
                        // reader's block is left to Next()).
                        if (taken < maxRecords && chunk.size() < maxBytes) {
                            const std::size_t at = bytes.size() + chunk.size();
                            const std::size_t lf = text.find('\n', at);
                            const std::size_t quote = text.find('"', at);
                            EXPECT_TRUE(lf == std::string::npos || quote < lf || lf - at >= 15)
                                << "stopped early at byte " << at;
                        }
                        bytes += chunk;
                        recordCount += static_cast<long>(taken);
                        continue;
                    }
                    const CsvReader::Result result = reader.Next();
                    if (result != CsvReader::Result::Record) break;
                    bytes.append(reader.RecordBytes());
                    ++recordCount;
                }
                ASSERT_EQ(bytes, text) << maxBytes << " " << maxRecords;
                ASSERT_EQ(recordCount, static_cast<long>(plain.records.size()));
            }
    }
}

// Random texts of plain and quoted cells, blank lines, every line end and
// long and short lines: read whole (where most lines are split sixteen bytes
// at a time) and a byte at a time into a small block (where most are
// scanned a byte at a time), the same records, lines and faults.
TEST(CsvReader, LinesSplitAtOnceReadAsScannedOnes) {
    std::mt19937 random(42);
    const char* pieces[] = {"57",
                            "3.14",
                            "",
                            "\"a,b\"",
                            "\"x\"\"y\"",
                            "\"two\nlines\"",
                            "name with spaces and more text",
                            "\t",
                            "a\"b",
                            "\xe9\xe9"};
    const char* ends[] = {"\n", "\n", "\n", "\r\n", "\r", ","};
    for (const char delimiter : {',', '\t'})
        for (int round = 0; round < 400; ++round) {
            std::string text;
            const int count = 1 + random() % 40;
            for (int i = 0; i < count; ++i) {
                text += pieces[random() % std::size(pieces)];
                const std::string end = ends[random() % std::size(ends)];
                text += end == "," ? std::string(1, delimiter) : end;
            }
            if (random() % 4 == 0) text += "\"never closed";
            ASSERT_EQ(ReadAll(text, text.size() + 1, 1 << 16, delimiter),
                      ReadAll(text, 1, 16, delimiter))
                << round;
        }
}

TEST(CsvReader, ReadsTabSeparatedTextTheSameWay) {
    const std::string text = "name\tdiameter\r\n\"A\tB\"\t57\r\nx,y\t\"two\nlines\"\n\t\n";
    const Records records = {{"name", "diameter"}, {"A\tB", "57"}, {"x,y", "two\nlines"}, {"", ""}};
    for (std::size_t chunk = 1; chunk <= text.size(); ++chunk) {
        const Reading reading = ReadAll(text, chunk, 16, '\t');
        ASSERT_EQ(reading.records, records) << "chunk " << chunk;
        ASSERT_EQ(reading.lines, (std::vector<long>{1, 2, 3, 5})) << "chunk " << chunk;
    }
    const Reading fault = ReadAll("a\n\"b\" \tc\n", 1 << 16, 1 << 16, '\t');
    EXPECT_EQ(fault.fault, "text after the closing quote of a cell");
    EXPECT_EQ(fault.faultLine, 2);
}

// A cell far longer than a block, arriving a pipe's worth at a time.
TEST(CsvReader, LongCellGrowsTheBlock) {
    const std::string cell(300000, 'x');
    const std::string input = "a,b\n\"" + cell + "\",2\nlast,3\n";
    MemorySource source(input, 4096);
    CsvReader reader(source, 1024);
    ASSERT_EQ(reader.Next(), CsvReader::Result::Record);
    ASSERT_EQ(reader.Next(), CsvReader::Result::Record);
    ASSERT_EQ(reader.Cells().size(), 2u);
    EXPECT_EQ(reader.Cells()[0], cell);
    EXPECT_EQ(reader.Cells()[1], "2");
    ASSERT_EQ(reader.Next(), CsvReader::Result::Record);
    EXPECT_EQ(reader.Cells()[0], "last");
    EXPECT_EQ(reader.Line(), 3);
    EXPECT_EQ(reader.Next(), CsvReader::Result::End);
}

TEST(CsvReader, RefusesARecordBeyondTheLimitInsteadOfHoldingTheFile) {
    const std::string input = "a\n\"" + std::string(CsvReader::kMaxRecordBytes + 10, 'x');
    MemorySource source(input, 1 << 16);
    CsvReader reader(source);
    ASSERT_EQ(reader.Next(), CsvReader::Result::Record);
    ASSERT_EQ(reader.Next(), CsvReader::Result::Error);
    EXPECT_EQ(reader.Line(), 2);
    EXPECT_EQ(reader.ErrorText(), "a record longer than 16 MiB");
}

struct CellCase {
    const char* name;
    std::string cell;
    std::string written;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class CsvCellWriting : public ::testing::TestWithParam<CellCase> {};

TEST_P(CsvCellWriting, QuotesOnlyWhatNeedsIt) {
    std::string out;
    AppendCsvCell(out, GetParam().cell);
    EXPECT_EQ(out, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvCellWriting,
    ::testing::Values(CellCase{"Plain", "973.8", "973.8"}, CellCase{"Empty", "", ""},
                      CellCase{"Blanks", "  21", "  21"}, CellCase{"Comma", "a, b", "\"a, b\""},
                      CellCase{"Quote", "12\" gun", "\"12\"\" gun\""},
                      CellCase{"OnlyQuotes", "\"\"", "\"\"\"\"\"\""},
                      CellCase{"LineFeed", "a\nb", "\"a\nb\""}, CellCase{"Cr", "a\rb", "\"a\rb\""}),
    [](const auto& info) { return info.param.name; });

// Whatever the cells, writing them and reading them back gives them again.
TEST(CsvWriter, WhatIsWrittenReadsBack) {
    std::mt19937_64 random(7);
    const std::string alphabet = "a1 ,\"\r\n.";
    for (int round = 0; round < 2000; ++round) {
        Records records(1 + random() % 4);
        std::string out;
        for (auto& record : records) {
            record.resize(1 + random() % 4);
            for (std::size_t i = 0; i < record.size(); ++i) {
                for (int n = static_cast<int>(random() % 6); n > 0; --n)
                    record[i] += alphabet[random() % alphabet.size()];
                if (i > 0) out += ',';
                AppendCsvCell(out, record[i]);
            }
            // A lone empty cell would be a blank line: read back as one empty cell, as written.
            out += "\n";
        }
        ASSERT_EQ(ReadAll(out, 3, 16).records, records) << out;
    }
}

// The small tables the programs show, read back whole.
TEST(CsvRecords, ReadsBackWhatCsvCellWrites) {
    const std::string csv =
        CsvCell("a, \"b\"") + "," + CsvCell("") + "," + CsvCell("two\nlines") + "\n1,2,3\n";
    EXPECT_EQ(CsvRecords(csv), (Records{{"a, \"b\"", "", "two\nlines"}, {"1", "2", "3"}}));
}

}  // namespace
}  // namespace demarre::engine
