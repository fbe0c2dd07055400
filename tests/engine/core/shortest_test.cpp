// The portable decimal text (the web page's, where the C++ library lacks
// floating-point std::to_chars and std::from_chars) against the standard
// library's on this machine: the same characters, the same doubles.

#include "engine/core/shortest.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <system_error>

namespace demarre::engine {
namespace {

std::string Standard(double value) {
    char buffer[kShortestChars];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string Portable(double value) {
    char buffer[kShortestChars];
    return std::string(buffer, WriteShortestPortable(buffer, value));
}

TEST(Shortest, WritesWhatToCharsWrites) {
    const double cases[] = {0.0,
                            -0.0,
                            1.0,
                            973.836291959284,
                            35.754289109264526,
                            0.1,
                            1e-7,
                            1.5e-5,
                            123456.0,
                            1e15,
                            1e16,
                            1e17,
                            1e21,
                            1e22,
                            1e23,
                            123456789012345680000.0,
                            5e-324,
                            2.2250738585072014e-308,
                            std::numeric_limits<double>::max(),
                            9007199254740993.0,
                            0.3,
                            2.0 / 3.0,
                            4.458076185688038,
                            1e100,
                            1.25e-100};
    for (const double value : cases) {
        EXPECT_EQ(Portable(value), Standard(value)) << Standard(value);
        EXPECT_EQ(Portable(-value), Standard(-value)) << Standard(value);
    }
    // At a power of two the doubles below lie twice as close as those above:
    // there the nearest decimal of a length may not read back when another
    // of the same length does.
    for (int e = -1074; e <= 1023; ++e) {
        ASSERT_EQ(Portable(std::ldexp(1.0, e)), Standard(std::ldexp(1.0, e))) << e;
    }
    EXPECT_EQ(Portable(std::numeric_limits<double>::quiet_NaN()),
              Standard(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(Portable(-std::numeric_limits<double>::quiet_NaN()),
              Standard(-std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(Portable(-std::numeric_limits<double>::infinity()),
              Standard(-std::numeric_limits<double>::infinity()));
    // Random bit patterns cover every exponent; numbers of the relation's
    // size (1 to 10^4, a few digits) are what the page writes most.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 50000; ++i) {
        const double any = std::bit_cast<double>(random());
        if (std::isfinite(any)) {
            ASSERT_EQ(Portable(any), Standard(any));
        }
        const double usual = std::ldexp(static_cast<double>(random() >> 11), -53) * 1e4;
        ASSERT_EQ(Portable(usual), Standard(usual));
        const double short_decimal = static_cast<double>(random() % 100000) / 1000.0;
        ASSERT_EQ(Portable(short_decimal), Standard(short_decimal));
    }
}

// What a short decimal is, one character at a time: digits (15 at most, one
// at least) and at most one point.
bool ReadShortDecimalSlowly(const std::string& text, double& value) {
    std::uint64_t digits = 0;
    int count = 0, after = -1;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (++count > 15) return false;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (after >= 0) ++after;
        } else if (c == '.' && after < 0) {
            after = 0;
        } else {
            return false;
        }
    }
    if (count == 0) return false;
    value = static_cast<double>(digits) / std::pow(10.0, after > 0 ? after : 0);
    return true;
}

// Every text of up to six characters from digits, the point, the bytes
// beside them and bytes with the high bit set, and longer ones around the
// 15 digits allowed: taken or refused as one character at a time would,
// to the same double.
TEST(Shortest, ShortDecimalsAreTakenOrRefusedExactly) {
    const std::string alphabet = {'0', '7', '9', '.', '/', ':', '-', '\x80', '\xae', '\0'};
    const auto check = [](const std::string& text) {
        double fast = -1, slow = -2;
        const bool taken = ReadShortDecimal(text.data(), text.data() + text.size(), fast);
        ASSERT_EQ(taken, ReadShortDecimalSlowly(text, slow)) << "'" << text << "'";
        if (taken) {
            ASSERT_EQ(fast, slow) << text;
        }
    };
    std::string text;
    for (std::size_t length = 0; length <= 6; ++length) {
        std::size_t total = 1;
        for (std::size_t i = 0; i < length; ++i) total *= alphabet.size();
        text.assign(length, '0');
        for (std::size_t code = 0; code < total; ++code) {
            std::size_t rest = code;
            for (std::size_t i = 0; i < length; ++i, rest /= alphabet.size())
                text[i] = alphabet[rest % alphabet.size()];
            check(text);
        }
    }
    std::mt19937_64 random(20261219);
    for (int i = 0; i < 300000; ++i) {
        text.resize(7 + random() % 16);
        for (char& c : text)
            c = random() % 8 == 0 ? alphabet[random() % alphabet.size()]
                                  : static_cast<char>('0' + random() % 10);
        check(text);
    }
}

TEST(Shortest, ReadsWhatFromCharsReads) {
    const char* cases[] = {"0",
                           "1",
                           "973.836291959284",
                           "0.1",
                           "1e-7",
                           "1.7976931348623157e308",
                           "4.9406564584124654e-324",
                           "2.4703282292062328e-324",
                           "123456789012345678901234567890",
                           ".5",
                           "5.",
                           "1E3",
                           "0.000000000000000000000000000001"};
    // ReadDouble takes short decimals by a path of its own; the rest, and
    // ReadDoublePortable everything, through the library.
    const auto same = [](const std::string& text) {
        double standard = -1, portable = -1, read = -1;
        ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), standard).ec, std::errc{})
            << text;
        ASSERT_EQ(ReadDoublePortable(text.data(), text.data() + text.size(), portable), std::errc{})
            << text;
        ASSERT_EQ(ReadDouble(text.data(), text.data() + text.size(), read), std::errc{}) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(portable), std::bit_cast<std::uint64_t>(standard))
            << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(standard))
            << text;
    };
    for (const std::string text : cases) same(text);
    // Around the short path's limits: 15 and 16 digits, leading and trailing
    // zeros, the most digits after the point, halfway cases of rounding.
    for (const std::string text :
         {"999999999999999", "9999999999999999", "9007199254740993", "0.000000000000001",
          "0.0000000000000001", "000000000000000001", "123456789012345.", ".123456789012345",
          "1.00000000000000", "0.3", "2.675", "350.7", "583.445", "1260.02"})
        same(text);
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 100000; ++i) {
        const std::string digits = std::to_string(random() % 1000000000000000ull);
        const std::size_t point = random() % (digits.size() + 1);
        same(digits.substr(0, point) + "." + digits.substr(point));
    }
    for (const std::string text : {"1e309", "1e-400"}) {
        double standard = 7, portable = 7;
        EXPECT_EQ(std::from_chars(text.data(), text.data() + text.size(), standard).ec,
                  std::errc::result_out_of_range);
        EXPECT_EQ(ReadDoublePortable(text.data(), text.data() + text.size(), portable),
                  std::errc::result_out_of_range)
            << text;
        EXPECT_EQ(portable, 7) << text;
    }
}

}  // namespace
}  // namespace demarre::engine
