#include "solver/result_format.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace demarre {
namespace {

// A non-negative decimal number digits * 10^-places, digits without leading
// zeros ("0" for zero).
struct Decimal {
    std::string digits;
    int places;
};

// Exact decimal expansion of a finite, non-negative long double, whatever its
// format (x87 extended, binary128, double): every such value is an integer m
// times 2^e, and m * 2^-s = m * 5^s / 10^s, so a small base-10^9 big integer holds it
// exactly.
Decimal ExactDecimal(long double value) {
    if (value == 0) return {"0", 0};
    int exponent = 0;
    long double fraction = std::frexp(value, &exponent);  // [0.5, 1)

    constexpr std::uint32_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs;  // little-endian, base 10^9
    auto multiply = [&limbs](std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        for (; carry != 0; carry /= kBase) limbs.push_back(carry % kBase);
    };
    // Multiply by 5^count or 2^count in chunks that keep each product in 64 bits.
    auto multiplyPower = [&multiply](std::uint32_t base, int chunk, std::uint32_t chunkFactor,
                                     int count) {
        for (; count >= chunk; count -= chunk) multiply(chunkFactor);
        std::uint32_t factor = 1;
        for (; count > 0; --count) factor *= base;
        if (factor != 1) multiply(factor);
    };
    // The mantissa 16 bits at a time (each step exact): m = the fraction's
    // bits as an integer, value = m * 2^shift.
    int shift = exponent;
    while (fraction != 0) {
        fraction = std::ldexp(fraction, 16);
        const long double chunk = std::floor(fraction);
        fraction -= chunk;
        shift -= 16;
        multiply(1u << 16);
        if (limbs.empty()) limbs.push_back(0);
        std::uint64_t carry = static_cast<std::uint64_t>(chunk);
        for (std::size_t i = 0; carry != 0; ++i) {
            if (i == limbs.size()) limbs.push_back(0);
            const std::uint64_t sum = limbs[i] + carry;
            limbs[i] = static_cast<std::uint32_t>(sum % kBase);
            carry = sum / kBase;
        }
    }
    int places = 0;
    if (shift < 0) {
        places = -shift;
        multiplyPower(5, 13, 1220703125u, places);
    } else {
        multiplyPower(2, 31, 2147483648u, shift);
    }

    std::string digits = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(limbs[i]);
        digits.append(9 - part.size(), '0').append(part);
    }
    return {digits, places};
}

// Rounds to `places` decimal places, half away from zero: the part dropped is
// at least half a unit exactly when its first digit is 5 or more.
Decimal RoundTo(Decimal d, int places) {
    const int drop = d.places - places;
    if (drop <= 0) {
        if (d.digits != "0") d.digits.append(static_cast<std::size_t>(-drop), '0');
        d.places = places;
        return d;
    }
    const int length = static_cast<int>(d.digits.size());
    if (drop > length) return {"0", places};
    const bool up = d.digits[length - drop] >= '5';
    std::string kept = d.digits.substr(0, length - drop);
    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
        if (i >= 0)
            ++kept[i];
        else
            kept.insert(kept.begin(), '1');
    }
    const std::size_t nonzero = kept.find_first_not_of('0');
    kept = nonzero == std::string::npos ? "0" : kept.substr(nonzero);
    return {kept, places};
}

// The shortcut for what the formulas give: a positive value from 10^-6 to
// below 10^15 and at most 3 decimals. The two roundings of the general path
// are done on integers instead of digit strings: with value = m * 2^e (a
// 64-bit m), value * 10^k = m * 5^k * 2^(e+k) fits in 128 bits for k <= 17,
// and adding half a unit before dropping bits rounds half up exactly as the
// general path's digit test does. Writes the unpadded text; false when the
// value is not for it.
//
// It reads the x87 extended layout, so only there is it built; any other
// long double (binary128 on aarch64 and in WebAssembly, or a plain double)
// takes the exact expansion, which gives the same text.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
// 10^k for k in 0..18 and 5^k for k in 0..17.
constexpr auto kPowers = [] {
    struct Table {
        std::uint64_t ten[19];
        std::uint64_t five[18];
    } table{};
    table.ten[0] = table.five[0] = 1;
    for (int k = 1; k < 19; ++k) table.ten[k] = table.ten[k - 1] * 10;
    for (int k = 1; k < 18; ++k) table.five[k] = table.five[k - 1] * 5;
    return table;
}();

bool FormatShortcut(long double value, int decimals, std::string& text) {
    if (!(value >= 1e-6L && value < 1e15L) || decimals < 0 || decimals > 3) return false;
    // The x87 extended layout: a 64-bit mantissa with its integer bit, then
    // the sign and a 15-bit exponent biased by 16383. Values here are normal.
    std::uint64_t m;
    std::uint16_t signAndExponent;
    std::memcpy(&m, &value, sizeof m);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&value) + 8,
                sizeof signAndExponent);
    const int e = (signAndExponent & 0x7fff) - 16383 - 63;  // value = m * 2^e

    // The first rounding keeps k = 17 - (leading decimal exponent, if above 0) places.
    int leading = 0;
    while (leading < 14 && value >= static_cast<long double>(kPowers.ten[leading + 1])) ++leading;
    const int k = 17 - leading;
    const unsigned __int128 scaled =
        static_cast<unsigned __int128>(m) * kPowers.five[k];  // < 2^104
    const int shift = -(e + k);                               // value * 10^k = scaled * 2^-shift
    std::uint64_t n;  // value * 10^k rounded half up: below 10^18 + 1
    if (shift <= 0)
        n = static_cast<std::uint64_t>(scaled << -shift);
    else if (shift > 104)
        n = 0;
    else
        n = static_cast<std::uint64_t>(
            (scaled + (static_cast<unsigned __int128>(1) << (shift - 1))) >> shift);

    // The second rounding, to `decimals` places, half up.
    const std::uint64_t unit = kPowers.ten[k - decimals];
    std::uint64_t kept = n / unit;
    if ((n % unit) * 2 >= unit) ++kept;

    char buffer[32];
    const std::uint64_t scale = kPowers.ten[decimals];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, kept / scale).ptr;
    if (decimals > 0) {
        *end++ = '.';
        std::uint64_t fraction = kept % scale;
        for (int i = decimals; i-- > 0; fraction /= 10)
            end[i] = static_cast<char>('0' + fraction % 10);
        end += decimals;
    }
    text.assign(buffer, end);
    return true;
}
#else
bool FormatShortcut(long double, int, std::string&) { return false; }
#endif

// The field text before padding, from the value's exact decimal expansion.
std::string UnpaddedByExpansion(long double value, int decimals) {
    std::string text;
    if (std::isnan(value)) {
        text = "NAN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-INF" : "INF";
    } else {
        const bool negative = value < 0;
        Decimal d = ExactDecimal(std::fabs(value));
        // The first rounding keeps 17 decimal places of the value scaled into
        // [1, 10) when it is 10 or more, of the value itself otherwise.
        const int leadingExponent = static_cast<int>(d.digits.size()) - 1 - d.places;
        const int firstPlaces = 17 - (leadingExponent > 0 ? leadingExponent : 0);
        d = RoundTo(d, firstPlaces);
        d = RoundTo(d, decimals);
        std::string& digits = d.digits;
        if (static_cast<int>(digits.size()) <= decimals)
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        if (negative && digits.find_first_not_of('0') != std::string::npos) text = "-";
        text += digits.substr(0, digits.size() - decimals);
        if (decimals > 0) text += '.' + digits.substr(digits.size() - decimals);
    }
    return text;
}

std::string PadToMinimumWidth(std::string text) {
    constexpr std::size_t kMinimumWidth = 4;
    if (text.size() < kMinimumWidth) text.insert(0, kMinimumWidth - text.size(), ' ');
    return text;
}

}  // namespace

std::string FormatResult(long double value, int decimals) {
    std::string text;
    if (!FormatShortcut(value, decimals, text)) text = UnpaddedByExpansion(value, decimals);
    return PadToMinimumWidth(std::move(text));
}

namespace detail {

std::string FormatResultByExpansion(long double value, int decimals) {
    return PadToMinimumWidth(UnpaddedByExpansion(value, decimals));
}

}  // namespace detail
}  // namespace demarre
