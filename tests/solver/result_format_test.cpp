// The fixed-point text of a result: rounding, carry, padding.

#include "solver/result_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <string>

namespace demarre {
namespace {

constexpr long double kHuge = std::numeric_limits<long double>::max();

struct FormatCase {
    const char* name;
    long double value;
    int decimals;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatResultCase : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatResultCase, GivesTheFieldText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatResult(c.value, c.decimals), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FormatResultCase,
    ::testing::Values(FormatCase{"StrikeDefault", 973.836, 1, "973.8"},
                      FormatCase{"PaddedToFour", 8.04, 1, " 8.0"},
                      FormatCase{"BelowOneHasLeadingZero", 0.158, 1, " 0.2"},
                      FormatCase{"KFactorCarries", 2399.91, 0, "2400"},
                      FormatCase{"KFactorPadded", 21.498, 0, "  21"},
                      FormatCase{"CarryIntoIntegerPart", 9.96, 1, "10.0"},
                      FormatCase{"CarryAddsADigit", 999.95, 1, "1000.0"},
                      FormatCase{"LongerTextIsNotCut", 175066.4, 0, "175066"},
                      FormatCase{"Zero", 0, 1, " 0.0"}, FormatCase{"ZeroNoDecimals", 0, 0, "   0"},
                      FormatCase{"Tiny", 1e-30L, 1, " 0.0"},
                      FormatCase{"Large", 1e20, 1, "100000000000000000000.0"},
                      FormatCase{"Negative", -2.5, 0, "  -3"},
                      // Exact ties go away from zero where printf goes to even.
                      FormatCase{"TieUpOneDecimal", 0.25, 1, " 0.3"},
                      FormatCase{"TieUpNoDecimals", 2.5, 0, "   3"},
                      FormatCase{"TieUpEvenNoDecimals", 3.5, 0, "   4"},
                      // Doubles just below a tie stay below it.
                      FormatCase{"DoubleBelowTie", 0.15, 1, " 0.1"},
                      FormatCase{"DoubleBelowTieToo", 0.35, 1, " 0.3"},
                      // Within half a unit of the 17th decimal place the value counts as
                      // the tie itself: 0.15000000000000000312 rounds up...
                      FormatCase{"NearTieAboveJudgedAfterFirstRounding",
                                 static_cast<long double>(0.0015) * 100, 1, " 0.2"},
                      // ...and so does 1.94999999999999999722, though it lies below.
                      FormatCase{"NearTieBelowJudgedAfterFirstRounding",
                                 static_cast<long double>(0.0195) * 100, 1, " 2.0"},
                      FormatCase{"NotNearEnoughStaysBelow", static_cast<long double>(1.0025) * 100,
                                 1, "100.2"}),
    [](const auto& info) { return info.param.name; });

// The thickness is scaled to millimetres in extended precision; the same
// product rounded to double can land on the other side of a tie.
TEST(FormatResult, ExtendedProductDiffersFromDoubleProductNearATie) {
    struct Pair {
        double thickness;
        const char* extended;
        const char* viaDouble;
    };
    for (const Pair& p : {Pair{0.0015, " 0.2", " 0.1"}, Pair{0.0195, " 2.0", " 1.9"},
                          Pair{1.0025, "100.2", "100.3"}}) {
        EXPECT_EQ(FormatResult(static_cast<long double>(p.thickness) * 100, 1), p.extended);
        const double product = p.thickness * 100;
        EXPECT_EQ(FormatResult(product, 1), p.viaDouble);
    }
}

TEST(FormatResult, DiffersFromPrintfOnTies) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%4.1f", 0.25);
    EXPECT_STREQ(buffer, " 0.2");
    std::snprintf(buffer, sizeof buffer, "%4.0f", 2.5);
    EXPECT_STREQ(buffer, "   2");
}

TEST(FormatResult, NonFiniteValuesAreNamed) {
    EXPECT_EQ(FormatResult(std::numeric_limits<long double>::infinity(), 1), " INF");
    EXPECT_EQ(FormatResult(-std::numeric_limits<long double>::infinity(), 1), "-INF");
    EXPECT_EQ(FormatResult(std::numeric_limits<long double>::quiet_NaN(), 0), " NAN");
}

// Away from ties, the text must be the correctly rounded value: compare with
// printf on values that are never within 10^-6 of a tie.
TEST(FormatResult, MatchesPrintfAwayFromTies) {
    for (int i = 1; i < 20000; ++i) {
        const double v = i * 0.731 + 0.0123;
        const double scaled = v * 10;
        if (std::fabs(scaled - std::floor(scaled) - 0.5) < 1e-6) continue;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%4.1f", v);
        ASSERT_EQ(FormatResult(v, 1), buffer) << v;
    }
}

// FormatResult takes an integer shortcut for the values the formulas give; it
// must give exactly the text of the general path, from the exact decimal
// expansion, everywhere: across magnitudes, on and beside ties at the shown
// digit and at the 17th place, at powers of ten and at the shortcut's bounds.
TEST(FormatResult, ShortcutAgreesWithExpansion) {
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> logScale(-8, 17);
    auto check = [](long double value) {
        for (int decimals = 0; decimals <= 4; ++decimals)
            ASSERT_EQ(FormatResult(value, decimals),
                      detail::FormatResultByExpansion(value, decimals))
                << static_cast<double>(value) << " with " << decimals << " decimals";
    };
    auto checkNeighbours = [&check](long double value) {
        long double below = value, above = value;
        for (int step = 0; step < 3; ++step) {
            check(below);
            check(above);
            below = std::nextafter(below, 0.0L);
            above = std::nextafter(above, kHuge);
        }
        // The same value held as a double, as the strike and K factor are.
        const double asDouble = static_cast<double>(value);
        check(asDouble);
        check(std::nextafter(asDouble, 0.0));
        check(std::nextafter(asDouble, 1e300));
    };
    for (int i = 0; i < 10000; ++i) {
        // Any double and any extended value over the magnitudes.
        const double value = std::pow(10.0, logScale(random));
        check(value);
        check(
            std::ldexp(static_cast<long double>(random() | (1ull << 63)), std::ilogb(value) - 63));
        // Ties at the shown digit: n + 1/2 units of 10^-d.
        const int decimals = static_cast<int>(random() % 4);
        const long double unit = std::pow(10.0L, -decimals);
        checkNeighbours((static_cast<long double>(random() % 100000000) + 0.5L) * unit);
        // Ties at the first rounding: a 17th decimal place followed by a 5.
        const std::string digits =
            std::to_string(random() % 1000) + "." +
            std::to_string(100000000000000000ull + random() % 100000000000000000ull) + "5";
        checkNeighbours(std::strtold(digits.c_str(), nullptr));
        // The thickness path: a double scaled by 100 in extended.
        check(static_cast<long double>(value / 100) * 100);
    }
    for (int power = -7; power <= 16; ++power) checkNeighbours(std::pow(10.0L, power));
    checkNeighbours(1e-6L);
    checkNeighbours(1e15L);
}

}  // namespace
}  // namespace demarre
