#include "solver/result_format.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace demarre {
namespace {

// A non-negative decimal number digits * 10^-places, digits without leading
// zeros ("0" for zero).
struct Decimal {
    std::string digits;
    int places;
};

// Exact decimal expansion of a finite, non-negative long double. Every such
// value is m * 2^e with a 64-bit m, and m * 2^-s = m * 5^s / 10^s, so a small
// base-10^9 big integer holds it exactly.
Decimal ExactDecimal(long double value) {
    if (value == 0) return {"0", 0};
    int exponent = 0;
    const long double fraction = std::frexp(value, &exponent);  // [0.5, 1)
    std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    int shift = exponent - 64;  // value = m * 2^shift
    while (shift < 0 && (m & 1) == 0) {
        m >>= 1;
        ++shift;
    }

    constexpr std::uint32_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs;  // little-endian, base 10^9
    for (std::uint64_t rest = m; rest != 0; rest /= kBase) limbs.push_back(rest % kBase);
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

}  // namespace

std::string FormatResult(long double value, int decimals) {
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
    constexpr std::size_t kMinimumWidth = 4;
    if (text.size() < kMinimumWidth) text.insert(0, kMinimumWidth - text.size(), ' ');
    return text;
}

}  // namespace demarre
