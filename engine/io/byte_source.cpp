/*
 * Fills the caller's buffer from a descriptor or from text in memory; either may return fewer
 * bytes than asked before the end.
 */
#include "engine/io/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace demarre::engine {

std::ptrdiff_t FdSource::Read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size);
        // A read that a signal interrupted is tried again, not reported as an error.
        if (got >= 0 || errno != EINTR) return got;
    }
}

std::ptrdiff_t MemorySource::Read(char* buffer, std::size_t size) {
    // With 10 bytes left and a chunk of 4, large reads give 4, 4, 2 and then 0.
    const std::size_t n = std::min({size, chunk_, text_.size()});
    std::memcpy(buffer, text_.data(), n);
    text_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
}

}  // namespace demarre::engine
