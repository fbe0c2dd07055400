#pragma once
// Where the command line's bytes go to: file descriptors for the program,
// memory for the tests and the fuzzer. Writes are done in large blocks;
// nothing here flushes per line. Its bytes come from the engine's sources,
// which the workbench reads files through too.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/byte_source.h"

namespace demarre::cli {

using engine::ByteSource;
using engine::FdSource;
using engine::MemorySource;

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all of `data`; false on a write error (errno tells which).
    virtual bool Write(std::string_view data) = 0;
};

class FdSink final : public ByteSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    bool Write(std::string_view data) override;

private:
    int fd_;
};

// A file named by -o, replaced only once written whole: the bytes go to a
// new file beside it, renamed over it by Commit, so a failure leaves the old
// file as it was. A path naming something other than a regular file
// (/dev/stdout, a FIFO) is written directly.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // removes a temporary file not committed

    // False, with errno set, when the file cannot be made.
    bool Open(const std::string& path);
    int Fd() const { return fd_; }
    // Closes the file and puts it in place; false, with errno set, when that
    // fails (nothing is replaced then).
    bool Commit();

private:
    std::string path_, temporary_;
    int fd_ = -1;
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
    // As std::string's, so the CSV writer writes to either.
    void append(std::string_view text) { Append(text); }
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
