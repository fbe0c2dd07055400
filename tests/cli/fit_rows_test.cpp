// A fit's CSV read on several threads hands on the rows and skips the
// one-thread reader gives, in the same order, with the same errors, whatever
// the thread count and chunk size; each row's logarithms are the fit's own.

#include "cli/fit_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace demarre::cli {
namespace {

// What a read hands on, as text: rows with every double's bits, skips with
// their reasons, then the error.
struct Read {
    std::vector<std::string> events;
    std::string error;
    bool operator==(const Read&) const = default;
};

std::string Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return std::to_string(bits);
}

std::string RowText(const engine::FitRow& r) {
    return "row " + std::to_string(r.line) + " " + Bits(r.diameter) + " " + Bits(r.weight) + " " +
           Bits(r.angle) + " " + Bits(r.thickness) + " " + Bits(r.strike);
}

std::string TakenText(const engine::FitLogRow& t) {
    return "taken " + std::to_string(t.line) + " " + Bits(t.diameter) + " " + Bits(t.weight) + " " +
           Bits(t.cosine) + " " + Bits(t.thickness) + " " + Bits(t.strike) + " " + Bits(t.observed);
}

constexpr auto kConvention = engine::UnitSystem::imperial;

Read OnOneThread(const std::string& input) {
    MemorySource source(input, 777);
    engine::FitTable table(engine::UnitSystem::metric);
    Read read;
    std::optional<engine::FitLogReader> logs;
    read.error = engine::StreamFitCsv(
        source, "shots.csv", table,
        [&](std::int64_t line, const std::string& why) {
            read.events.push_back("skip " + std::to_string(line) + " " + why);
        },
        [&](const engine::FitRow& row) {
            if (!logs) logs.emplace(table.Units(), kConvention);
            read.events.push_back(RowText(row));
            read.events.push_back(TakenText(logs->Of(row)));
        });
    return read;
}

Read OnThreads(const std::string& input, int jobs, std::size_t chunkBytes, bool everyRow) {
    MemorySource source(input, 777);
    engine::FitTable table(engine::UnitSystem::metric);
    Read read;
    read.error = ReadFitRows(
        source, "shots.csv", table, kConvention, {.jobs = jobs, .chunkBytes = chunkBytes},
        [&](std::int64_t line, const std::string& why) {
            read.events.push_back("skip " + std::to_string(line) + " " + why);
        },
        [&](const engine::FitRow* row, const engine::FitLogRow& taken) {
            read.events.push_back(row ? RowText(*row) : "no row");
            read.events.push_back(TakenText(taken));
        },
        everyRow);
    return read;
}

// Usable rows of many values, and rows of every way to be skipped, blank
// lines and quoted cells (one across two lines), in random order.
std::string MixedShots(int rows, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(1, 900);
    const char* const odd[] = {"x,57,,0,114,973.8\n",
                               "x,57,3.14,y,114,973.8\n",
                               "x,-57,3.14,0,114,973.8\n",
                               "x,57,3.14,95,114,973.8\n",
                               "x,57,3.14\n",
                               "\n",
                               "\"\"\n",
                               "\"x\ny\",\" 57 \",3.14,0,114,973.8\n",
                               "x,1e400,3.14,0,114,973.8\n",
                               "x,57,3.14,0,114,973.8,extra\r\n"};
    std::string text = "name,diameter_mm,weight,angle_deg,thickness_in,strike_ft_s\n";
    for (int i = 0; i < rows; ++i) {
        if (random() % 4 == 0) {
            text += odd[random() % std::size(odd)];
            continue;
        }
        text += "r," + std::to_string(value(random)) + "," + std::to_string(value(random) / 100) +
                "," + std::to_string(value(random) / 10) + "," +
                std::to_string(value(random) / 50) + "," + std::to_string(value(random) * 3) + "\n";
    }
    return text;
}

TEST(FitRows, TheOneThreadReadersRowsAndSkipsOnAnyThreadCountAndChunkSize) {
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"mixed shots", MixedShots(4000, 1)},
        {"mixed shots ending in a fault", MixedShots(600, 2) + "\"never closed,1\n"},
        {"header only", "diameter,weight,thickness,strike\n"},
        {"no header", ""},
        {"a missing column", "diameter,weight,strike\n57,3,970\n"},
        {"a fault in the header", "\"diameter,weight,thickness,strike\n"},
    };
    for (const auto& [name, input] : inputs) {
        const Read one = OnOneThread(input);
        for (const int jobs : {1, 2, 3})
            for (const std::size_t chunk :
                 {std::size_t{1}, std::size_t{300}, std::size_t{1} << 17}) {
                ASSERT_EQ(OnThreads(input, jobs, chunk, true), one)
                    << name << ", " << jobs << " jobs, chunks of " << chunk << " bytes";
                // Without every row as read, the first still comes whole;
                // the others may or may not.
                Read read = OnThreads(input, jobs, chunk, false);
                bool first = true;
                for (std::size_t i = 0; i < read.events.size() && i < one.events.size(); ++i) {
                    if (!one.events[i].starts_with("row ")) continue;
                    if (read.events[i] == "no row" && !first) read.events[i] = one.events[i];
                    first = false;
                }
                ASSERT_EQ(read, one) << name << ", " << jobs << " jobs, chunks of " << chunk
                                     << " bytes, not every row";
            }
    }
    // The cases above hold what they are meant to.
    const Read mixed = OnOneThread(MixedShots(4000, 1));
    EXPECT_GT(mixed.events.size(), 4000u);
    EXPECT_NE(OnOneThread(MixedShots(600, 2) + "\"never closed,1\n").error.find(": line "),
              std::string::npos);
}

}  // namespace
}  // namespace demarre::cli
