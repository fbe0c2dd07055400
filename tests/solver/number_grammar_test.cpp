// The number grammar, the values it reads and the range test on top of it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "solver/number_reader.h"

namespace demarre {
namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();

struct ReadCase {
    const char* name;
    const char* text;
    long double value;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class AcceptedText : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AcceptedText, ReadsItsValue) {
    const ReadCase& c = GetParam();
    bool ok = false;
    IsNumber(c.text, ok);
    EXPECT_TRUE(ok);
    const auto value = ReadNumber(c.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.value);
    EXPECT_EQ(std::signbit(*value), std::signbit(c.value));
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, AcceptedText,
    ::testing::Values(
        ReadCase{"Integer", "57", 57}, ReadCase{"LeadingBlanks", "   57", 57},
        ReadCase{"PlusSign", "+2", 2}, ReadCase{"Negative", "-1.5", -1.5L},
        ReadCase{"Exponent", "2e1", 20}, ReadCase{"UpperExponentWithSign", "2E+1", 20},
        ReadCase{"NegativeExponent", "25e-1", 2.5L}, ReadCase{"TrailingPoint", "5.", 5},
        ReadCase{"LeadingPoint", ".5", 0.5L}, ReadCase{"PointThenExponent", "1.e2", 100},
        ReadCase{"LonePoint", ".", 0}, ReadCase{"SignedPoint", "+.", 0},
        ReadCase{"NegativePoint", "-.", -0.0L}, ReadCase{"BareExponent", "e5", 0},
        ReadCase{"NegativeZero", "-0", -0.0L},
        ReadCase{"LeadingZeros", "000000000000000000000001", 1}, ReadCase{"TwoTenths", "0.2", 0.2L},
        ReadCase{"TwoTenthsLong", "0.20000000000000000000", 0.2L},
        ReadCase{"NineteenDigits", "9999999999999999999", 9999999999999999999.0L},
        ReadCase{"TwentyThreeDigits", "12345678901234567890123", 12345678901234567890123.0L},
        ReadCase{"LongFraction", "3.14159265358979323846264338327950288",
                 3.14159265358979323846264338327950288L},
        ReadCase{"BeyondDoubleWithinExtended", "1e4931", 1e4931L},
        ReadCase{"ExtendedSubnormal", "1e-4950", 1e-4950L},
        ReadCase{"BeyondExtended", "1e5000", kInf},
        ReadCase{"ManyDigitsBeyondExtended",
                 "9"
                 "00000000000000000000"
                 "e4920",
                 kInf},
        ReadCase{"GiveUpExponentIsInfinite", "0e5120", kInf},
        ReadCase{"GiveUpExponentKeepsSign", "-1e5120", -kInf},
        ReadCase{"HugeExponentSaturates", "1e99999999999999999999999", kInf},
        ReadCase{"GiveUpNegativeExponentIsZero", "1e-5120", 0},
        ReadCase{"JustBelowGiveUp", "0e5119", 0}),
    [](const auto& info) { return info.param.name; });

struct RefusedCase {
    const char* name;
    const char* text;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedText : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedText, IsNotANumber) {
    bool ok = true;
    IsNumber(GetParam().text, ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(ReadNumber(GetParam().text).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, RefusedText,
    ::testing::Values(RefusedCase{"Empty", ""}, RefusedCase{"OneBlank", " "},
                      RefusedCase{"Blanks", "   "}, RefusedCase{"LonePlus", "+"},
                      RefusedCase{"LoneMinus", "  -"}, RefusedCase{"TrailingBlank", "57 "},
                      RefusedCase{"DecimalComma", "5,7"}, RefusedCase{"Grouping", "1,000"},
                      RefusedCase{"LeadingTab", "\t5"}, RefusedCase{"Hex", "0x10"},
                      RefusedCase{"Infinity", "inf"}, RefusedCase{"NotANumber", "nan"},
                      RefusedCase{"ExponentWithoutDigits", "1e"},
                      RefusedCase{"ExponentSignWithoutDigits", "1e+"}, RefusedCase{"LoneE", "e"},
                      RefusedCase{"PointThenE", ".e"}, RefusedCase{"TwoPoints", "1.2.3"},
                      RefusedCase{"DoubleSign", "--1"}, RefusedCase{"BlankAfterSign", "- 1"},
                      RefusedCase{"BlankBeforeExponent", "1 e5"},
                      RefusedCase{"FractionalExponent", "5e5.5"}, RefusedCase{"Letters", "abc"},
                      RefusedCase{"NonAsciiDigit", "\xd9\xa1"}),
    [](const auto& info) { return info.param.name; });

TEST(NumberReader, EmbeddedNulIsNotIgnored) {
    bool ok = true;
    IsNumber(std::string_view("1\0"
                              "2",
                              3),
             ok);
    EXPECT_FALSE(ok);
}

// Up to 19 digits and a power of ten up to 10^27 take a shortcut; it must give
// exactly what the general (correctly rounding) conversion gives.
TEST(NumberReader, ShortcutAgreesWithGeneralConversion) {
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 19);
        std::string text;
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
        const int exponent = static_cast<int>(random() % 55) - 27;
        text += 'e' + std::to_string(exponent);
        const auto read = ReadNumber(text);
        ASSERT_TRUE(read.has_value()) << text;
        const long double expected = std::strtold(text.c_str(), nullptr);
        ASSERT_EQ(*read, expected) << text;
    }
}

// On every shape of mantissa (blanks, signs, zeros on both sides of the point,
// around 19 digits, either side of the shortcut's limits) the reader must agree
// with the correctly rounding conversion.
TEST(NumberReader, EveryMantissaShapeAgreesWithGeneralConversion) {
    std::mt19937_64 random(20261216);
    auto digitRun = [&random](int length) {
        std::string run;
        for (int d = 0; d < length; ++d)
            run += random() % 5 < 2 ? '0' : static_cast<char>('1' + random() % 9);
        return run;
    };
    for (int i = 0; i < 200000; ++i) {
        std::string text(random() % 3, ' ');
        if (random() % 3 == 0) text += random() % 2 ? '-' : '+';
        const std::string whole = digitRun(static_cast<int>(random() % 14));
        const bool point = random() % 4 != 0;
        const std::string fraction = point ? digitRun(static_cast<int>(random() % 14)) : "";
        if (whole.empty() && fraction.empty()) continue;
        text += whole;
        if (point) text += '.' + fraction;
        if (random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
        const auto read = ReadNumber(text);
        ASSERT_TRUE(read.has_value()) << text;
        const long double expected = std::strtold(text.c_str(), nullptr);
        ASSERT_EQ(*read, expected) << text;
        ASSERT_EQ(std::signbit(*read), std::signbit(expected)) << text;
    }
}

struct RangeCase {
    const char* name;
    const char* text;
    double min, max;
    bool ok;
    double value;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class ReadInRangeCase : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ReadInRangeCase, DecidesAndStores) {
    const RangeCase& c = GetParam();
    double value = -123;
    bool ok = !c.ok;
    ReadInRange(c.text, value, ok, c.min, c.max);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, ReadInRangeCase,
    ::testing::Values(RangeCase{"DiameterLow", "20", 20, 240, true, 20},
                      RangeCase{"DiameterLowWithExponent", "2e1", 20, 240, true, 20},
                      RangeCase{"DiameterHigh", "240", 20, 240, true, 240},
                      RangeCase{"DiameterBelow", "19.99", 20, 240, false, 0},
                      RangeCase{"DiameterAbove", "240.01", 20, 240, false, 0},
                      RangeCase{"WeightLowIsTheDoubleNearestTwoTenths", "0.2", 0.2, 200, true, 0.2},
                      RangeCase{"WeightJustBelow", "0.1999999999999999", 0.2, 200, false, 0},
                      RangeCase{"WeightHigh", "200", 0.2, 200, true, 200},
                      RangeCase{"WeightJustAbove", "200.00000000001", 0.2, 200, false, 0},
                      RangeCase{"AngleZero", "0", 0, 45, true, 0},
                      RangeCase{"AngleHigh", "45", 0, 45, true, 45},
                      RangeCase{"AngleNegative", "-0.001", 0, 45, false, 0},
                      RangeCase{"AngleEmptyPassesAsZero", "", 0, 45, true, 0},
                      RangeCase{"AngleLonePoint", ".", 0, 45, true, 0},
                      RangeCase{"AngleUnderflowsToZero", "1e-400", 0, 45, true, 0},
                      RangeCase{"EmptyFailsAboveZero", "", 20, 300, false, 0},
                      RangeCase{"OneBlankFails", " ", 0, 45, false, 0},
                      RangeCase{"NotANumberFails", "abc", 0, 45, false, 0},
                      RangeCase{"KFactorLow", "2000", 2000, 3000, true, 2000},
                      RangeCase{"KFactorHigh", "3e3", 2000, 3000, true, 3000},
                      RangeCase{"StrikeLow", "200", 200, 1200, true, 200},
                      RangeCase{"StrikeAbove", "1200.0000000001", 200, 1200, false, 0},
                      RangeCase{"BeyondDoubleFails", "1e400", 200, 1200, false, 0},
                      RangeCase{"NegativeBeyondDoubleFails", "-1e400", -1e300, 1e300, false, 0},
                      RangeCase{"BeyondExtendedFails", "1e5000", 200, 1200, false, 0},
                      RangeCase{"GiveUpExponentNeverPasses", "0e5120", 0, 45, false, 0},
                      RangeCase{"GiveUpExponentNeverPassesWideRange", "1e9999", -1e308, 1e308,
                                false, 0}),
    [](const auto& info) { return info.param.name; });

TEST(ReadInRange, NegativeZeroPassesAndKeepsItsSign) {
    double value = 1;
    bool ok = false;
    ReadInRange("-0", value, ok, 0, 45);
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(std::signbit(value));
}

// The text is rounded to extended first and only then to double. This text
// lies a hair above the midpoint between 1 and the next double: extended
// rounding lands on the midpoint, and the tie then goes to the even double 1.
// A direct conversion to double would give 1 + 2^-52.
TEST(ReadInRange, RoundsThroughExtendedPrecision) {
    // A wider long double (binary128) rounds this text only once, up.
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double is not x87 extended";
    const char* text = "1.0000000000000001110231494954629083427022351315827108919620513916015625";
    double value = 0;
    bool ok = false;
    ReadInRange(text, value, ok, 0, 2);
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, 1.0);
    EXPECT_NE(std::strtod(text, nullptr), 1.0);
}

}  // namespace
}  // namespace demarre
