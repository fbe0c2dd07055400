#pragma once
// Where read bytes come from: a file descriptor for the programs, memory for
// the tests and the fuzzers. Reads are done in large blocks.

#include <cstddef>
#include <string_view>

namespace demarre::engine {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`: the count read, 0 at the end, or -1
    // on a read error (errno tells which).
    virtual std::ptrdiff_t Read(char* buffer, std::size_t size) = 0;
};

class FdSource final : public ByteSource {
public:
    explicit FdSource(int fd) : fd_(fd) {}
    std::ptrdiff_t Read(char* buffer, std::size_t size) override;

private:
    int fd_;
};

// Hands out `text` at most `chunk` bytes per read, so tests can put block
// boundaries anywhere.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view text, std::size_t chunk = 1 << 16)
        : text_(text), chunk_(chunk == 0 ? 1 : chunk) {}
    std::ptrdiff_t Read(char* buffer, std::size_t size) override;

private:
    std::string_view text_;
    std::size_t chunk_;
};

}  // namespace demarre::engine
