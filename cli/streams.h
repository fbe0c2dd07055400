#pragma once
// Where the command line's bytes come from and go to: file descriptors for the
// program, memory for the tests and the fuzzer. Reads and writes are done in
// large blocks; nothing here flushes per line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace demarre::cli {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`: the count read, 0 at the end, or -1
    // on a read error (errno tells which).
    virtual std::ptrdiff_t Read(char* buffer, std::size_t size) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all of `data`; false on a write error (errno tells which).
    virtual bool Write(std::string_view data) = 0;
};

class FdSource final : public ByteSource {
public:
    explicit FdSource(int fd) : fd_(fd) {}
    std::ptrdiff_t Read(char* buffer, std::size_t size) override;

private:
    int fd_;
};

class FdSink final : public ByteSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    bool Write(std::string_view data) override;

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

class StringSink final : public ByteSink {
public:
    bool Write(std::string_view data) override {
        text.append(data);
        return true;
    }
    std::string text;
};

// Collects small appends and hands them to the sink in blocks.
class OutputBuffer {
public:
    explicit OutputBuffer(ByteSink& sink, std::size_t capacity = 1 << 16)
        : sink_(sink), buffer_(capacity) {}
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Append(std::string_view text) {
        if (text.size() > buffer_.size() - used_) {
            AppendSlow(text);
            return;
        }
        text.copy(buffer_.data() + used_, text.size());
        used_ += text.size();
    }
    void Append(char ch) {
        if (used_ == buffer_.size()) Flush();
        buffer_[used_++] = ch;
    }
    // Writes what is held; false once any write has failed.
    bool Flush();
    bool Failed() const { return failed_; }

private:
    void AppendSlow(std::string_view text);

    ByteSink& sink_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace demarre::cli
