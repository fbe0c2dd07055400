#pragma once
// x^y to nearly every digit of a floating type whose C library works exp, log
// and sqrt out in fewer: long double in WebAssembly is IEEE binary128 in
// software, and emscripten's C library computes its expl, logl and sqrtl in
// double precision. The relation's powers need more than a double's digits,
// or its answers would be a last bit away from the program's on x86-64 as
// often as not.
//
// Plain series in the type's own arithmetic, summed until a term no longer
// changes the sum: the logarithm as 2 atanh((m - 1)/(m + 1)) of the mantissa
// m in [1/√2, √2], the exponential as Taylor's series of what is left after
// the powers of two are taken out, and the square root by Newton's steps
// from the double one. Each is good to a few units in the type's last place.
// Only arithmetic on Real is used, so a test can check the functions on any
// wide type against a reference.

#include <array>
#include <cmath>

namespace demarre::engine::wide {

// 1/n for n below kTerms, to Real's last digits, worked out once: the series
// multiply by them, as a division in software costs several
// multiplications. kTerms is more than any series here takes for binary128
// (ln 2's the most: its odd powers of 1/3 up to the 73rd).
constexpr int kTerms = 80;

template <class Real>
const std::array<Real, kTerms>& Reciprocals() {
    static const std::array<Real, kTerms> reciprocals = [] {
        std::array<Real, kTerms> r{};
        for (int n = 1; n < kTerms; ++n) r[n] = Real(1) / Real(n);
        return r;
    }();
    return reciprocals;
}

// 2 atanh(s) = ln((1 + s)/(1 - s)) = 2 (s + s^3/3 + s^5/5 + ...), for |s| <= 1/3.
template <class Real>
Real TwiceAtanh(Real s) {
    const std::array<Real, kTerms>& reciprocal = Reciprocals<Real>();
    const Real s2 = s * s;
    Real sum = 0, power = s;
    for (int n = 1; n < kTerms; n += 2, power *= s2) {
        const Real next = sum + power * reciprocal[n];
        if (next == sum) break;
        sum = next;
    }
    return 2 * sum;
}

// ln 2 = 2 atanh(1/3), to Real's last digits.
template <class Real>
Real Ln2() {
    static const Real ln2 = TwiceAtanh(Real(1) / Real(3));
    return ln2;
}

// A power of two as Real, exactly; |e| within a double's exponents.
template <class Real>
Real TwoTo(int e) {
    return Real(std::ldexp(1.0, e));
}

// |t| up to which Exp works: its 2^k in two factors, each a double.
constexpr double kExpLimit = 1400;

// ln x for a finite x > 0 whose double is finite and nonzero.
template <class Real>
Real Log(Real x) {
    int e = std::ilogb(static_cast<double>(x));
    // 2^-e is a double too, but for the smallest subnormals.
    Real m = e > -1000 ? x * TwoTo<Real>(-e) : x / TwoTo<Real>(e);
    // The double may have rounded up to the next power of two, so m is near
    // [1, 2); bring it to [1/√2, √2], where the series converges fastest.
    if (static_cast<double>(m) > 1.4142135623730951) m /= 2, ++e;
    if (static_cast<double>(m) < 0.7071067811865476) m *= 2, --e;
    return Real(e) * Ln2<Real>() + TwiceAtanh((m - 1) / (m + 1));  // its s within ±0.172
}

// e^t for |t| < kExpLimit.
template <class Real>
Real Exp(Real t) {
    // The nearest multiple of ln 2: a double's quotient is near enough.
    const int k = static_cast<int>(std::nearbyint(static_cast<double>(t) * 1.4426950408889634));
    const Real r = t - Real(k) * Ln2<Real>();  // |r| <= ln 2 / 2, and a little
    const std::array<Real, kTerms>& reciprocal = Reciprocals<Real>();
    Real sum = 1, term = 1;
    for (int n = 1; n < kTerms; ++n) {
        term *= r * reciprocal[n];
        const Real next = sum + term;
        if (next == sum) break;
        sum = next;
    }
    return sum * TwoTo<Real>(k / 2) * TwoTo<Real>(k - k / 2);
}

template <class Real>
Real Sqrt(Real x) {
    Real root = std::sqrt(static_cast<double>(x));
    // Each step doubles the correct digits: 53 -> 106 -> all of binary128's.
    for (int step = 0; step < 2; ++step) root = (root + x / root) / 2;
    return root;
}

// x^y for x > 0. For x beyond a double's range, and powers beyond e^1400,
// where the relation's answer (a double in the end) is 0 or infinite anyway,
// the C library's long double functions stand in, as they do for 0 and
// not-a-number.
template <class Real>
Real Power(Real x, Real y) {
    if (y == 1) return x;
    const auto plain = [](long double t) { return Real(std::exp(t)); };
    const double xd = static_cast<double>(x);
    if (!(xd > 0 && std::isfinite(xd)))
        return plain(static_cast<long double>(y) * std::log(static_cast<long double>(x)));
    if (y == Real(0.5)) return Sqrt(x);
    const Real t = y * Log(x);
    if (!(std::fabs(static_cast<double>(t)) < kExpLimit)) return plain(static_cast<long double>(t));
    return Exp(t);
}

}  // namespace demarre::engine::wide
