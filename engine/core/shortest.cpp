#include "engine/core/shortest.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace demarre::engine {

char* WriteShortestPortable(char* first, double value) {
    if (std::isnan(value)) {
        const char* text = std::signbit(value) ? "-nan" : "nan";
        return std::strcpy(first, text) + std::strlen(text);
    }
    if (std::isinf(value)) {
        const char* text = value < 0 ? "-inf" : "inf";
        return std::strcpy(first, text) + std::strlen(text);
    }
    char* out = first;
    if (std::signbit(value)) *out++ = '-';
    value = std::fabs(value);
    if (value == 0) {
        *out++ = '0';
        return out;
    }
    // The fewest significant digits that read back as the value: at each
    // count, the nearest decimal, or else a neighbour of it in the last
    // digit (at a power of two the doubles below lie twice as close as
    // those above, so the nearest may miss while its neighbour reads back).
    std::string digits;
    int exponent = 0;
    for (int precision = 0; precision < 17 && digits.empty(); ++precision) {
        char sci[kShortestChars];
        std::snprintf(sci, sizeof sci, "%.*e", precision, value);
        std::string nearest;
        const char* p = sci;
        for (; *p != 'e'; ++p)
            if (*p != '.') nearest += *p;
        const int nearestExponent = std::atoi(p + 1);
        for (const int step : {0, 1, -1}) {
            std::string candidate = nearest;
            int e = nearestExponent;
            // candidate += step in its last digit, carrying or borrowing.
            int i = static_cast<int>(candidate.size()) - 1;
            int carry = step;
            while (carry != 0 && i >= 0) {
                int d = candidate[static_cast<std::size_t>(i)] - '0' + carry;
                carry = d > 9 ? 1 : d < 0 ? -1 : 0;
                candidate[static_cast<std::size_t>(i)] = static_cast<char>('0' + (d + 10) % 10);
                --i;
            }
            if (carry > 0) {
                candidate.insert(candidate.begin(), '1');
                candidate.pop_back();
                ++e;
            }
            if (candidate.empty() || candidate[0] == '0') continue;
            const std::string text =
                candidate.substr(0, 1) + "." + candidate.substr(1) + "e" + std::to_string(e);
            if (std::strtod(text.c_str(), nullptr) == value) {
                digits = candidate;
                exponent = e;
                break;
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());

    // Scientific: d[.ddd]e±XX; fixed: the digits with a point or zeros.
    const int exponentDigits = std::abs(exponent) >= 100 ? 3 : 2;
    const int sciLength = n + (n > 1 ? 1 : 0) + 2 + exponentDigits;
    const int fixedLength =
        exponent >= 0 ? (n <= exponent + 1 ? exponent + 1 : n + 1) : 1 - exponent + n;
    std::string text;
    if (fixedLength <= sciLength) {
        if (exponent < 0) {
            text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else if (n <= exponent + 1) {
            // A whole number is written exactly, all its digits.
            char whole[kShortestChars + 320];
            std::snprintf(whole, sizeof whole, "%.0f", value);
            text = whole;
        } else {
            text = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                   digits.substr(static_cast<std::size_t>(exponent + 1));
        }
    } else {
        text = digits.substr(0, 1);
        if (n > 1) text += "." + digits.substr(1);
        char tail[16];  // room for any int, which is all the compiler knows of the exponent
        std::snprintf(tail, sizeof tail, "e%c%0*d", exponent < 0 ? '-' : '+', 2,
                      std::abs(exponent));
        text += tail;
    }
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

std::errc ReadDoublePortable(const char* first, const char* last, double& value) {
    const std::string text(first, last);
    errno = 0;
    const double read = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && (std::isinf(read) || read == 0)) return std::errc::result_out_of_range;
    value = read;
    return {};
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define DEMARRE_FLOAT_CHARCONV 1
#else
#define DEMARRE_FLOAT_CHARCONV 0
#endif

char* WriteShortest(char* first, double value) {
#if DEMARRE_FLOAT_CHARCONV
    return std::to_chars(first, first + kShortestChars, value).ptr;
#else
    return WriteShortestPortable(first, value);
#endif
}

std::errc ReadDouble(const char* first, const char* last, double& value) {
    if (ReadShortDecimal(first, last, value)) return {};
#if DEMARRE_FLOAT_CHARCONV
    return std::from_chars(first, last, value).ec;
#else
    return ReadDoublePortable(first, last, value);
#endif
}

}  // namespace demarre::engine
