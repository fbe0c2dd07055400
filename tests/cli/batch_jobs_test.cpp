// The batch on several threads writes the very bytes it writes on one, in the
// same order, whatever the chunk size and thread count, up to and including a
// fault; and a failed write ends it without hanging.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/streams.h"

namespace demarre::cli {
namespace {

struct Outcome {
    std::string out;
    bool whole = false;
    long line = 0;
    std::string fault;
    bool operator==(const Outcome&) const = default;
};

Outcome Batch(const std::string& input, int jobs, std::size_t chunkBytes) {
    MemorySource source(input, 1000);
    StringSink sink;
    BatchFault fault;
    Outcome outcome;
    outcome.whole = RunCsvBatch(source, sink, fault, {.jobs = jobs, .chunkBytes = chunkBytes});
    outcome.out = std::move(sink.text);
    outcome.line = fault.line;
    outcome.fault = fault.text;
    return outcome;
}

std::string ReferenceBatch(const std::string& name) {
    std::ifstream in(std::string(DEMARRE_REFERENCE_DATA) + "/batches/" + name + ".csv",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Rows of every shape, in random order: solved, failed, gate stops, quoted
// cells with line breaks, blank lines, short and wide rows.
std::string MixedRows(int rows, unsigned seed) {
    std::mt19937 random(seed);
    const char* const shapes[] = {"a,57,3.14,0,114,2400,\n",
                                  "b,57,3.14,0,,2400,973.8\n",
                                  "c,300,3.14,0,114,2400,\n",
                                  "\"d, \"\"quoted\"\"\",57,3.14,0,114,,973.8\n",
                                  "\"e\nf\",57,3.14,30,114,2400,\n",
                                  "\n",
                                  "g,57,3.14\n",
                                  "h,57,3.14,0,114,2400,,extra\n",
                                  "i,57,3.14,0,114,,\n",
                                  "j,2e1,2e-1,0,3e2,,200\n"};
    std::string text = "name,diameter,weight,angle,thickness,kfactor,strike\n";
    for (int i = 0; i < rows; ++i) text += shapes[random() % std::size(shapes)];
    return text;
}

// Rows ending in LF, CR LF and a lone CR by turns, then a fault: the fault's
// line counts every kind of line end.
std::string MixedLineEnds(int rows) {
    const char* const ends[] = {"\n", "\r\n", "\r"};
    std::string text = "name,diameter,weight,angle,thickness,kfactor,strike\n";
    for (int i = 0; i < rows; ++i) text += "r,57,3.14,0,114,2400," + std::string(ends[i % 3]);
    return text + "\"never closed\n";
}

TEST(BatchJobs, SameBytesForAnyThreadCountAndChunkSize) {
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"mixed rows", MixedRows(3000, 1)},
        {"mixed rows ending in a fault", MixedRows(500, 2) + "\"never closed,1\n"},
        {"mixed line ends ending in a fault", MixedLineEnds(1000)},
        {"reference mixed_lf", ReferenceBatch("mixed_lf")},
        {"reference reordered_crlf", ReferenceBatch("reordered_crlf")},
        {"reference cr_only", ReferenceBatch("cr_only")},
        {"header only", "diameter,weight\n"},
    };
    for (const auto& [name, input] : inputs) {
        const Outcome one = Batch(input, 1, 1 << 18);
        for (const int jobs : {2, 3, 5})
            for (const std::size_t chunk : {std::size_t{1}, std::size_t{100}, std::size_t{1} << 18})
                ASSERT_EQ(Batch(input, jobs, chunk), one)
                    << name << ", " << jobs << " jobs, chunks of " << chunk << " bytes";
    }
}

std::size_t ThreadsOfThisProcess() {
    std::size_t threads = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++threads;
    }
    return threads;
}

// Counts the threads the batch adds, at each write: relative to the count
// before it, since an emulator (qemu-user) runs a thread of its own.
class ThreadCountingSink final : public ByteSink {
public:
    bool Write(std::string_view) override {
        most = std::max(most, ThreadsOfThisProcess() - before_ + 1);
        return true;
    }
    std::size_t most = 0;

private:
    std::size_t before_ = ThreadsOfThisProcess();
};

TEST(BatchJobs, ThreadsOnlyForAnInputOfMoreThanOneChunk) {
    const auto mostThreads = [](const std::string& input, std::size_t chunkBytes) {
        MemorySource source(input);
        ThreadCountingSink sink;
        BatchFault fault;
        EXPECT_TRUE(RunCsvBatch(source, sink, fault, {.jobs = 4, .chunkBytes = chunkBytes}));
        return sink.most;
    };
    const std::string input = MixedRows(200, 4);
    EXPECT_EQ(mostThreads(input, input.size() + 1), 1u);
    EXPECT_GT(mostThreads(input, 512), 1u);
}

// Takes `room` bytes, then fails as a full disk does.
class FillingSink final : public ByteSink {
public:
    explicit FillingSink(std::size_t room) : room_(room) {}
    bool Write(std::string_view data) override {
        if (data.size() > room_) {
            errno = ENOSPC;
            return false;
        }
        room_ -= data.size();
        return true;
    }

private:
    std::size_t room_;
};

TEST(BatchJobs, FailedWriteEndsTheBatchOnAnyThreadCount) {
    const std::string input = MixedRows(20000, 3);
    for (const int jobs : {1, 2, 4}) {
        for (const std::size_t room : {std::size_t{0}, std::size_t{100}, std::size_t{200000}}) {
            MemorySource source(input);
            FillingSink sink(room);
            BatchFault fault;
            EXPECT_FALSE(RunCsvBatch(source, sink, fault, {.jobs = jobs, .chunkBytes = 512}));
            EXPECT_TRUE(fault.writeFailed) << jobs << " jobs, room " << room;
            EXPECT_EQ(fault.error, ENOSPC);
        }
    }
}

}  // namespace
}  // namespace demarre::cli
