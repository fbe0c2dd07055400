#include "cli/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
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

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool OutputFile::Open(const std::string& path) {
    path_ = path;
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return fd_ >= 0;
    }
    std::string name = path + ".XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return false;  // errno says why: no such folder, no right to write there
    temporary_ = name;
    // The replaced file's permissions, or those open(2) gives a new one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, exists ? status.st_mode & 07777 : 0666 & ~mask);
    return true;
}

bool OutputFile::Commit() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return false;
    if (temporary_.empty()) return true;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return false;
    temporary_.clear();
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
