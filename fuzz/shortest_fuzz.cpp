// The portable decimal text of doubles (the web page's, where the C++
// library lacks floating-point to_chars and from_chars) against the standard
// library's: the same characters for any double, the same double for any
// decimal the engine's number reader lets through.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include "engine/core/shortest.h"

namespace {

// Digits, an optional point with digits, an optional exponent: what the
// engine hands ReadDouble (at least one digit before the exponent).
bool PlainDecimal(std::string_view text) {
    std::size_t i = 0, digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == start) return false;
    }
    return i == text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace demarre::engine;
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        char standard[kShortestChars], portable[kShortestChars];
        const char* end = std::to_chars(standard, standard + sizeof standard, value).ptr;
        const char* portableEnd = WriteShortestPortable(portable, value);
        if (std::string_view(standard, end - standard) !=
            std::string_view(portable, portableEnd - portable))
            std::abort();
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (size < 400 && PlainDecimal(text)) {
        double standard = -1, portable = -1;
        const std::errc standardError =
            std::from_chars(text.data(), text.data() + size, standard).ec;
        const std::errc portableError =
            ReadDoublePortable(text.data(), text.data() + size, portable);
        if (standardError != portableError) std::abort();
        if (standardError == std::errc{} && std::memcmp(&standard, &portable, sizeof standard) != 0)
            std::abort();
        // And ReadDouble, with its own path for short decimals.
        double read = -1;
        if (ReadDouble(text.data(), text.data() + size, read) != standardError) std::abort();
        if (standardError == std::errc{} && std::memcmp(&standard, &read, sizeof standard) != 0)
            std::abort();
    }
    return 0;
}
