#pragma once
// Decimal text of doubles as std::to_chars writes it and std::from_chars
// reads it. Where the standard library lacks their floating-point forms
// (emscripten's libc++, for the web page), a portable path gives the same.

#include <cstddef>
#include <cstdint>
#include <system_error>

namespace demarre::engine {

// Room WriteShortest needs.
inline constexpr int kShortestChars = 32;

// Writes the shortest decimal that reads back as `value` (fixed or
// scientific, whichever is shorter, fixed on a tie) at `first`; returns the
// end. `first` has room for kShortestChars characters.
char* WriteShortest(char* first, double value);

// Reads a decimal number without sign from [first, last) (digits, an
// optional point and exponent) into `value`, correctly rounded;
// result_out_of_range when it overflows or underflows, `value` then unchanged.
std::errc ReadDouble(const char* first, const char* last, double& value);

// The same through snprintf and strtod, which every C library has: what the
// two above are where std::to_chars and std::from_chars lack doubles. Built
// everywhere, so the tests hold it to the standard library's answers.
char* WriteShortestPortable(char* first, double value);
std::errc ReadDoublePortable(const char* first, const char* last, double& value);

// Most numbers in rows are short decimals ("350.7"). Up to 15 digits make an
// integer below 2^53 and the digits after the point a power of ten up to
// 10^15: both are doubles exactly, and one division rounds their quotient
// correctly, to the double the library would give, at a fraction of its
// cost. Reads [first, last) when it is such a decimal (digits and at most
// one point, no sign, no exponent); false, `value` unchanged, when not.
// Inline: every number cell of a table comes through here.
inline bool ReadShortDecimal(const char* first, const char* last, double& value) {
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // The digits before the point, then those after it, into one integer
    // (which wraps beyond 19 digits, but more than 15 are refused anyway).
    std::uint64_t digits = 0;
    const char* p = first;
    const auto takeDigits = [&digits, &p, last] {
        for (unsigned digit; p != last && (digit = static_cast<unsigned char>(*p) - '0') <= 9; ++p)
            digits = digits * 10 + digit;
    };
    takeDigits();
    std::ptrdiff_t count = p - first, after = 0;
    if (p != last && *p == '.') {
        const char* const fraction = ++p;
        takeDigits();
        after = p - fraction;
        count += after;
    }
    // Anything but digits and one point, no digit, or too many.
    if (p != last || count == 0 || count > 15) return false;
    value = static_cast<double>(digits);
    if (after > 0) value /= kTens[after];
    return true;
}

}  // namespace demarre::engine
