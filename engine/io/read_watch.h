#pragma once
// A long read followed, and stopped, from another thread (a window's
// progress bar and Cancel button): the reader counts the bytes it has taken,
// and once asked to stop fails its next block, so it gives up within one
// block however large the file.

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "engine/io/byte_source.h"

namespace demarre::engine {

struct ReadWatch {
    std::atomic<std::int64_t> bytesRead{0};
    std::atomic<std::int64_t> fileSize{-1};  // -1 until the reader knows it
    std::atomic<bool> stop{false};

    bool Stopped() const { return stop.load(std::memory_order_relaxed); }
};

// `source` read through `watch`: a read after a stop request fails with
// ECANCELED, which the CSV reader reports as a read error.
class WatchedSource final : public ByteSource {
public:
    WatchedSource(ByteSource& source, ReadWatch& watch) : source_(source), watch_(watch) {}
    std::ptrdiff_t Read(char* buffer, std::size_t size) override {
        if (watch_.Stopped()) {
            errno = ECANCELED;
            return -1;
        }
        const std::ptrdiff_t got = source_.Read(buffer, size);
        if (got > 0) watch_.bytesRead.fetch_add(got, std::memory_order_relaxed);
        return got;
    }

private:
    ByteSource& source_;
    ReadWatch& watch_;
};

}  // namespace demarre::engine
