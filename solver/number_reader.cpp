#include "solver/number_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace demarre {
namespace {

// The shortcut below needs every 19-digit integer and 10^27 exact: a mantissa
// of at least 64 bits (x87 extended, or binary128 on aarch64 and WebAssembly).
static_assert(std::numeric_limits<long double>::digits >= 64,
              "the number reader needs a long double of at least 64 mantissa bits");

// What the scanner found: the mantissa's digits without the point, the count
// of digits after the point and the written exponent (saturated). The digits
// are also summed as they are scanned, so the common short number is not
// walked through twice.
struct Scan {
    bool negative = false;
    std::string_view intDigits;
    std::string_view fracDigits;
    // intDigits then fracDigits as one integer: exact up to 19 digits.
    std::uint64_t digitsValue = 0;
    long exponent = 0;
};

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

std::optional<Scan> ScanNumber(std::string_view t) {
    Scan s;
    const char* p = t.data();
    const char* const end = p + t.size();
    while (p != end && *p == ' ') ++p;
    if (p != end && (*p == '+' || *p == '-')) s.negative = *p++ == '-';
    if (p == end) return std::nullopt;
    // Past 19 digits the sum wraps around; it is then not used.
    std::uint64_t m = 0;
    const char* start = p;
    for (; p != end && IsDigit(*p); ++p) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
    s.intDigits = {start, static_cast<std::size_t>(p - start)};
    if (p != end && *p == '.') {
        start = ++p;
        for (; p != end && IsDigit(*p); ++p) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
        s.fracDigits = {start, static_cast<std::size_t>(p - start)};
    }
    s.digitsValue = m;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        if (p == end || !IsDigit(*p)) return std::nullopt;
        long e = 0;
        // Saturating: anything past the give-up size behaves the same.
        for (; p != end && IsDigit(*p); ++p)
            if (e < 1000000) e = e * 10 + (*p - '0');
        s.exponent = negativeExponent ? -e : e;
    }
    if (p != end) return std::nullopt;
    return s;
}

// 10^k for k in 0..27: exact in a mantissa of 64 bits or more (5^27 < 2^64).
constexpr int kMaxExactPower = 27;
constexpr long double ExactPowerOfTen(int k) {
    long double p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
}
constexpr auto kPowersOfTen = [] {
    struct Table {
        long double v[kMaxExactPower + 1];
    } table{};
    for (int k = 0; k <= kMaxExactPower; ++k) table.v[k] = ExactPowerOfTen(k);
    return table;
}();

// The magnitude of the scanned number, correctly rounded to extended.
long double Magnitude(const Scan& s) {
    if (s.exponent >= kExponentGiveUp) return std::numeric_limits<long double>::infinity();
    if (s.exponent <= -kExponentGiveUp) return 0;

    // Shortcut: up to 19 digits (zeros included) make an exact integer and
    // 10^k up to 10^27 is exact, so one multiplication or division of the two
    // is the correctly rounded value.
    if (s.intDigits.size() + s.fracDigits.size() <= 19) {
        const long exponent = s.exponent - static_cast<long>(s.fracDigits.size());
        if (exponent >= -kMaxExactPower && exponent <= kMaxExactPower) {
            const long double mantissa = static_cast<long double>(s.digitsValue);
            return exponent >= 0 ? mantissa * kPowersOfTen.v[exponent]
                                 : mantissa / kPowersOfTen.v[-exponent];
        }
    }

    std::string digits;
    digits.reserve(s.intDigits.size() + s.fracDigits.size() + 8);
    digits.append(s.intDigits).append(s.fracDigits);
    if (digits.find_first_not_of('0') == std::string::npos) return 0;

    // General path: glibc's strtold rounds correctly. The text handed to it is
    // digits and an exponent only (no radix character), so the locale cannot
    // change its reading.
    digits += 'e';
    digits += std::to_string(s.exponent - static_cast<long>(s.fracDigits.size()));
    return std::strtold(digits.c_str(), nullptr);
}

}  // namespace

std::optional<long double> ReadNumber(std::string_view text) {
    const std::optional<Scan> scan = ScanNumber(text);
    if (!scan) return std::nullopt;
    const long double magnitude = Magnitude(*scan);
    return scan->negative ? -magnitude : magnitude;
}

void IsNumber(std::string_view Text, bool& OK) {
    OK = !Text.empty() && ScanNumber(Text).has_value();
}

void ReadInRange(std::string_view Text, double& Value, bool& OK, double Min, double Max) {
    OK = false;
    Value = 0;
    if (Text.empty()) {
        OK = !(Min > 0);
        return;
    }
    const std::optional<long double> read = ReadNumber(Text);
    if (!read) return;
    // Rounding to double: values beyond the double range become infinities
    // and fail the comparison like any other out-of-range value.
    const double value = static_cast<double>(*read);
    if (value < Min || value > Max) return;
    OK = true;
    Value = value;
}

}  // namespace demarre
