#include "cli/streams.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace demarre::cli {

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
