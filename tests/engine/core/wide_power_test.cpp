// The wide powers (the web page's, in binary128) checked natively in
// binary128 (__float128 on x86-64, long double on 64-bit ARM) against
// Boost.Multiprecision's exp, log and sqrt in 50 digits.
#include "engine/core/wide_power.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cfloat>
#include <cmath>

namespace demarre::engine {
namespace {

using Reference = boost::multiprecision::cpp_bin_float_50;
#if LDBL_MANT_DIG == 113
using Wide = long double;
#else
using Wide = __float128;
#endif

// A binary128 as the reference type, exactly: its first 64 bits and the
// rest, each a long double (where long double is x87's).
Reference ToReference(Wide v) {
    const long double high = static_cast<long double>(v);
    const long double low = static_cast<long double>(v - Wide(high));
    return Reference(high) + Reference(low);
}

double RelativeError(Wide got, const Reference& want) {
    return static_cast<double>(abs((ToReference(got) - want) / want));
}

// Relative errors within a few units of binary128's last place (2^-113 is
// 9.6e-35), far below the double the answer is rounded to. e^t magnifies the
// rounding of t |t| times, so its bound (and a power's) grows with |t|.
constexpr double kBound = 1e-32;
double Bound(long double t) { return kBound * std::max(1.0L, std::fabs(t)); }

TEST(WidePower, MatchesBinary128Reference) {
    // Calibres, plates, weights, cosines and velocities in the units the
    // relation works in, with its usual and unusual exponents.
    const long double bases[] = {1e-9L,    0.057L,     0.114L,     0.3L,    0.70710678L, 0.9999999L,
                                 1.0L,     1.0000001L, 1.4142136L, 2.0L,    3.14L,       57.0L,
                                 973.836L, 2400.0L,    1.0e6L,     1.0e300L};
    const long double exponents[] = {0.75L, 0.7L, 0.5L, -0.5L, 1.4285714285714286L,
                                     1.5L,  2.0L, 0.1L, -3.0L};
    for (long double x : bases)
        for (long double y : exponents) {
            if (std::fabs(y * std::log(x)) >= wide::kExpLimit) continue;  // the library's (below)
            const Reference want = exp(Reference(y) * log(Reference(x)));
            const Wide got = wide::Power(Wide(x), Wide(y));
            EXPECT_LT(RelativeError(got, want), Bound(y * std::log(x))) << x << "^" << y;
        }
}

TEST(WidePower, LogExpAndSqrtOnTheirOwn) {
    EXPECT_LT(RelativeError(wide::Ln2<Wide>(), log(Reference(2))), kBound);
    for (long double x : {1e-300L, 0.5L, 0.75L, 1.5L, 10.0L, 1e300L}) {
        EXPECT_LT(RelativeError(wide::Log(Wide(x)), log(Reference(x))), kBound) << x;
        EXPECT_LT(RelativeError(wide::Sqrt(Wide(x)), sqrt(Reference(x))), kBound) << x;
    }
    for (long double t :
         {-1399.0L, -700.0L, -1.0L, -1e-20L, 0.0L, 0.34657L, 0.34658L, 1.0L, 709.0L, 1399.0L})
        EXPECT_LT(RelativeError(wide::Exp(Wide(t)), exp(Reference(t))), Bound(t)) << t;
    // ln 1 is exactly 0, and the shortcuts give their argument back.
    EXPECT_TRUE(wide::Log(Wide(1)) == 0);
    EXPECT_TRUE(wide::Power(Wide(3.25L), Wide(1)) == Wide(3.25L));
}

TEST(WidePower, OutsideADoublesRangeTheLibraryStandsIn) {
    // 0 and the overflowing powers take the C library's long double functions.
    EXPECT_TRUE(wide::Power(Wide(0), Wide(0.75L)) == 0);
    const long double huge = std::exp(5.0L * std::log(1e300L));  // 1e1500
    EXPECT_LT(std::fabs(static_cast<long double>(wide::Power(Wide(1e300L), Wide(5.0L))) / huge - 1),
              1e-15L);
}

}  // namespace
}  // namespace demarre::engine
