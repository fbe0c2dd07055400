/*
 * Tests how a number with an optional unit is read, how units convert, and how a double is
 * written. ParseMeasure returns the number in the unit written, without converting it, or nothing
 * and a message in its last argument. ConversionFactor relates two units of one kind,
 * UnitByColumnSuffix finds a unit from the end of a column name, and ShortestDecimal writes the
 * text that reads back as the same double.
 */
#include "engine/core/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace demarre::engine {
namespace {

// A text that must be read, the kind of quantity asked for, and the number and unit that must come
// back.
struct ParseCase {
    const char* text;
    Kind kind;
    double number;
    Unit unit;
};

// At most one space may stand between number and unit. A number too large or too small for a
// double is still read, as infinity or 0, so callers that need a finite or positive value must
// check for it themselves.
TEST(ParseMeasure, ReadsNumbersWithAndWithoutUnits) {
    const ParseCase cases[] = {
        {"57", Kind::length, 57, Unit::millimetre},
        {"57mm", Kind::length, 57, Unit::millimetre},
        {"16 in", Kind::length, 16, Unit::inch},
        {"1.5e3", Kind::speed, 1500, Unit::metre_per_second},
        {"1.5e3ft/s", Kind::speed, 1500, Unit::foot_per_second},
        {"2500 ft/s", Kind::speed, 2500, Unit::foot_per_second},
        {"0.4064 m", Kind::length, 0.4064, Unit::metre},
        {"40.64cm", Kind::length, 40.64, Unit::centimetre},
        {"1225000 g", Kind::mass, 1225000, Unit::gram},
        {"2700lb", Kind::mass, 2700, Unit::pound},
        {"0.5 rad", Kind::angle, 0.5, Unit::radian},
        {"-5deg", Kind::angle, -5, Unit::degree},
        {"+.5", Kind::mass, 0.5, Unit::kilogram},
        {"2400", Kind::factor, 2400, Unit::none},
        {"1e400", Kind::length, INFINITY, Unit::millimetre},
        {"1e-400", Kind::length, 0, Unit::millimetre},
        // The degree sign, as people write an angle, directly or after a space.
        {"30\u00b0", Kind::angle, 30, Unit::degree},
        {"30 \u00b0", Kind::angle, 30, Unit::degree},
        {"-1.5e1\u00b0", Kind::angle, -15, Unit::degree},
    };
    for (const ParseCase& c : cases) {
        std::string error;
        // A factor has no unit, so DefaultUnit is asked only about the other kinds.
        const Unit fallback =
            c.kind == Kind::factor ? Unit::none : DefaultUnit(c.kind, UnitSystem::metric);
        const auto measure = ParseMeasure(c.text, c.kind, fallback, error);
        ASSERT_TRUE(measure) << c.text << ": " << error;
        EXPECT_EQ(measure->number, c.number) << c.text;
        EXPECT_EQ(measure->unit, c.unit) << c.text;
    }
}

// The whole message is compared, since it is what the user reads. A comma counts as a decimal
// comma only with a digit after it: '1,5' gets the advice, while in '1,' the comma is taken for an
// unknown unit.
TEST(ParseMeasure, RefusesWithAReason) {
    const struct {
        const char* text;
        Kind kind;
        const char* error;
    } cases[] = {
        {"", Kind::length, "'' is not a number"},
        {"abc", Kind::length, "'abc' is not a number"},
        {"nan", Kind::length, "'nan' is not a number"},
        {"inf", Kind::length, "'inf' is not a number"},
        {".", Kind::length, "'.' is not a number"},
        {"57kg", Kind::length, "'kg' is a unit of mass, not of length"},
        {"57 yd", Kind::length, "unknown unit 'yd'"},
        {"57  mm", Kind::length, "'57  mm' is not a number with a unit"},
        {"57 ", Kind::length, "'57 ' is not a number with a unit"},
        {"57dm", Kind::length, "unknown unit 'dm'"},
        {"2400 mm", Kind::factor, "takes no unit (got 'mm')"},
        // A decimal comma is named as one, with the point to write instead.
        {"1,5", Kind::length, "'1,5' has a decimal comma: write it with a point, '1.5'"},
        {"3,14 kg", Kind::mass, "'3,14' has a decimal comma: write it with a point, '3.14'"},
        {"1,5e3", Kind::speed, "'1,5e3' has a decimal comma: write it with a point, '1.5e3'"},
        {"1,", Kind::length, "unknown unit ','"},
        {"30\u00b0", Kind::length, "'\u00b0' is a unit of angle, not of length"},
        {"30  \u00b0", Kind::angle, "'30  \u00b0' is not a number with a unit"},
    };
    for (const auto& c : cases) {
        std::string error;
        // Millimetre serves as the fallback for every kind here, even mass and angle, because no
        // text in the table gets far enough to use it.
        EXPECT_FALSE(ParseMeasure(c.text, c.kind, Unit::millimetre, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(Units, ExactDefinitions) {
    // A factor is a quotient of two sizes in base units: in x87 extended both
    // quotients land on the defining number itself; a wider long double
    // (binary128) may leave its last bit.
    const long double slack = std::numeric_limits<long double>::digits == 64
                                  ? 0
                                  : 2 * std::numeric_limits<long double>::epsilon();
    // With a slack of 0 the bound is 0 too, so the comparison must admit equality; a strict one
    // would fail on an exact factor.
    EXPECT_LE(std::fabs(ConversionFactor(Unit::inch, Unit::millimetre) - 25.4L), 25.4L * slack);
    EXPECT_LE(std::fabs(ConversionFactor(Unit::pound, Unit::kilogram) - 0.45359237L),
              0.45359237L * slack);
    // Doubles near 0.3 lie about 5.6e-17 apart, so a tolerance of 1e-18 amounts to equality once
    // the factor is rounded to double.
    EXPECT_NEAR(
        static_cast<double>(ConversionFactor(Unit::foot_per_second, Unit::metre_per_second)),
        0.3048, 1e-18);
    EXPECT_EQ(ConversionFactor(Unit::inch, Unit::inch), 1);
    EXPECT_EQ(UnitByColumnSuffix("ft_s"), Unit::foot_per_second);
    // An unknown suffix gives an empty result, so a caller can treat the column as one it doesn't
    // know.
    EXPECT_FALSE(UnitByColumnSuffix("dm"));
}

// The shorter of the plain and exponent forms is written: 1e+21 takes 5 characters where the plain
// number needs 22.
TEST(ShortestDecimal, RoundTrips) {
    EXPECT_EQ(ShortestDecimal(973.836291959284), "973.836291959284");
    EXPECT_EQ(ShortestDecimal(0.1), "0.1");
    EXPECT_EQ(ShortestDecimal(1e21), "1e+21");
}

}  // namespace
}  // namespace demarre::engine
