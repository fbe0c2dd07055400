#include "cli/streams.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace demarre::cli {

std::ptrdiff_t FdSource::Read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size);
        if (got >= 0 || errno != EINTR) return got;
    }
}

bool FdSink::Write(std::string_view data) {
    while (!data.empty()) {
        const ssize_t put = ::write(fd_, data.data(), data.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

std::ptrdiff_t MemorySource::Read(char* buffer, std::size_t size) {
    const std::size_t n = std::min({size, chunk_, text_.size()});
    std::memcpy(buffer, text_.data(), n);
    text_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
}

bool OutputBuffer::Flush() {
    if (used_ != 0 && !failed_) failed_ = !sink_.Write({buffer_.data(), used_});
    used_ = 0;
    return !failed_;
}

void OutputBuffer::AppendSlow(std::string_view text) {
    Flush();
    if (text.size() >= buffer_.size()) {
        if (!failed_) failed_ = !sink_.Write(text);
        return;
    }
    text.copy(buffer_.data(), text.size());
    used_ = text.size();
}

}  // namespace demarre::cli
