#pragma once
// The bits of a double, what std::bit_cast gives, for the C++ libraries
// without std::bit_cast (emscripten's, for the web page).

#include <cstdint>
#include <cstring>

namespace demarre::engine {

inline std::uint64_t DoubleBits(double value) {
    static_assert(sizeof(double) == sizeof(std::uint64_t));
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace demarre::engine
