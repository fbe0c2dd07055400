/*
 * Tests the fit of K and the free exponents to observed shots, and the table reader that feeds it.
 * MakeTable builds data whose K and exponents are known, so the tests can compare what Fit finds
 * with the truth, with a closed form, or with the same work done in parts by FitAccumulator. The
 * fit works on logarithms, where the relation is linear and ln K is the constant term. FitTable
 * therefore has to refuse values without a finite logarithm before they reach it. Its reader is
 * given a header first, then rows one by one with their line numbers.
 */
#include "engine/fit/fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <span>
#include <string>

namespace demarre::engine {
namespace {

// Observations in mm, kg, degrees and m/s, made from the relation with K and
// the exponents given, times a factor per row (1 for exact data).
struct Table {
    // Parallel columns: index i in each belongs to the same shot, so a test that changes one must
    // keep their lengths equal.
    std::vector<double> d, m, a, b, v;
    std::vector<std::int64_t> lines;

    // Names the unit of each column. Tests call it again after changing the table, so that the fit
    // gets the current values.
    FitData Data() const {
        return {{d, Unit::millimetre}, {m, Unit::kilogram},         {a, Unit::degree},
                {b, Unit::millimetre}, {v, Unit::metre_per_second}, lines};
    }
};

// Draws diameters of 20 to 320 mm, weights of 0.5 to 500.5 kg, angles of 0 to 60° and thicknesses
// of 20 to 420 mm, then computes the strike velocity from them. The ranges keep clear of 0 and of
// 90°, where a logarithm would fail. The seed fixes the table, so a failing test can be repeated.
Table MakeTable(int rows, double k, const Exponents& e, unsigned seed, double noise = 0) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> gauss(0, 1);
    Table t;
    for (int i = 0; i < rows; ++i) {
        const long double d = 20 + 300 * unit(random), m = 0.5 + 500 * unit(random),
                          a = 60 * unit(random), b = 20 + 400 * unit(random);
        // Dividing by 100 turns millimetres into decimetres, the relation's metric length. The
        // work is in long double so that rounding the result to double is nearly the only error in
        // exact data.
        const long double v = k * std::pow(d / 100, (long double)e.diameter) *
                              std::pow(b / 100, (long double)e.thickness) /
                              (std::pow(m, (long double)e.weight) *
                               std::pow(std::cos(a * M_PI / 180), (long double)e.obliquity));
        t.d.push_back(d), t.m.push_back(m), t.a.push_back(a), t.b.push_back(b);
        // The noise multiplies the velocity by e to a normal deviate, which makes it an additive
        // normal error in ln V, the form least squares assumes. The deviate is drawn even when
        // noise is 0, so a seed gives the same shots at any noise level.
        t.v.push_back(static_cast<double>(v * std::exp(noise * gauss(random))));
        t.lines.push_back(i + 2);
    }
    return t;
}

// With noise-free data the fit must return the very K and exponents that made it, whichever of the
// exponents are free. Obliquity is not among the three that can be freed, so its true value has to
// come in through the settings.
TEST(Fit, RecoversKAndExponentsFromExactData) {
    const Exponents classic;
    const Exponents other{0.8, 0.65, 0.45, 1.5};
    struct Case {
        const char* name;
        Exponents truth;
        FreeExponents free;
    };
    const Case cases[] = {
        {"k_alone", classic, {}},
        {"k_alone_other_obliquity", other, {}},
        {"diameter_free", other, {.diameter = true}},
        {"all_three_free", other, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Table t = MakeTable(200, 2400, c.truth, 1);
        FitOptions options;
        options.settings.exponents = c.truth;
        options.free = c.free;
        const FitResult r = Fit(t.Data(), options);
        ASSERT_TRUE(r.Ok()) << r.error;
        EXPECT_NEAR(r.kfactor / 2400, 1, 1e-11);
        EXPECT_NEAR(r.exponents.diameter, c.truth.diameter, 1e-11);
        EXPECT_NEAR(r.exponents.thickness, c.truth.thickness, 1e-11);
        EXPECT_NEAR(r.exponents.weight, c.truth.weight, 1e-11);
        EXPECT_EQ(r.rowsUsed, 200);
        // What is left over comes from rounding the velocities to double, about 1e-16 relative,
        // plus the arithmetic of the fit.
        EXPECT_LT(r.rmsLogResidual, 1e-13);
        EXPECT_NEAR(r.rSquared, 1, 1e-12);
    }
}

// K alone is the geometric mean of V over the relation's other terms; the
// imperial K of the same data is the metric K times 0.6678225.
TEST(Fit, KAloneIsTheClosedFormInEitherConvention) {
    Table t = MakeTable(50, 2400, Exponents{}, 2, 0.05);
    long double sum = 0;
    // Solves the relation for K in each row, V·√m·cos a / (d^0.75·b^0.7), and averages the
    // logarithms. When ln K is the one unknown, that mean is the least squares answer.
    for (std::size_t i = 0; i < t.v.size(); ++i)
        sum += std::log(t.v[i] * std::sqrt((long double)t.m[i]) * std::cos(t.a[i] * M_PI / 180) /
                        (std::pow(t.d[i] / 100.0L, 0.75L) * std::pow(t.b[i] / 100.0L, 0.7L)));
    const long double mean = sum / t.v.size();
    const double expected = static_cast<double>(std::exp(mean));
    FitOptions options;
    const FitResult metric = Fit(t.Data(), options);
    ASSERT_TRUE(metric.Ok());
    EXPECT_NEAR(metric.kfactor / expected, 1, 1e-13);
    // ln K's standard error is that of a mean: the sample deviation over √n;
    // the interval is exp(ln K ± t·se) with Student's t for 49 degrees of freedom.
    long double squares = 0;
    for (std::size_t i = 0; i < t.v.size(); ++i) {
        const long double lnK =
            std::log(t.v[i] * std::sqrt((long double)t.m[i]) * std::cos(t.a[i] * M_PI / 180) /
                     (std::pow(t.d[i] / 100.0L, 0.75L) * std::pow(t.b[i] / 100.0L, 0.7L)));
        squares += (lnK - mean) * (lnK - mean);
    }
    // The first division gives the sample variance with n - 1 = 49, one degree of freedom having
    // gone to the mean; the second gives the variance of the mean of 50 rows.
    const double se = static_cast<double>(std::sqrt(squares / (t.v.size() - 1) / t.v.size()));
    const double t49 = 2.0095752371292384;
    // The error reported is that of K, not of ln K. A small change in ln K changes K by K times as
    // much, hence expected * se.
    EXPECT_NEAR(metric.kfactorUncertainty.standardError / (expected * se), 1, 1e-9);
    // The interval is symmetric in ln K and so lopsided in K; the two ends must be computed as
    // exponentials, not as K plus or minus an amount.
    EXPECT_NEAR(metric.kfactorUncertainty.low / (expected * std::exp(-t49 * se)), 1, 1e-12);
    EXPECT_NEAR(metric.kfactorUncertainty.high / (expected * std::exp(t49 * se)), 1, 1e-12);
    EXPECT_EQ(metric.weightUncertainty.standardError, 0);  // fixed
    // A fixed exponent has an interval of no width: its bounds are the value that was set, here
    // the usual 0.5 for weight.
    EXPECT_EQ(metric.weightUncertainty.low, 0.5);
    options.settings.kConvention = UnitSystem::imperial;
    const FitResult imperial = Fit(t.Data(), options);
    // The constant has seven decimals, so 5e-8 is half a unit of its last place.
    EXPECT_NEAR(imperial.kfactor / metric.kfactor, 0.6678225, 5e-8);
    // Changing units multiplies each row's terms by the same constant, which K absorbs, so the
    // residuals don't change.
    EXPECT_NEAR(imperial.rmsLogResidual, metric.rmsLogResidual, 1e-14);
}

TEST(Fit, ResidualsMarkTheOutlierAndTheWorstRow) {
    Table t = MakeTable(100, 2400, Exponents{}, 3, 0.01);
    // A factor of 1.2 moves ln V by 0.18, about 18 times the noise of 0.01, so this row stands out
    // beyond doubt.
    t.v[40] *= 1.2;  // line 42
    FitOptions options;
    options.free.weight = true;
    const FitResult r = Fit(t.Data(), options);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.worstLine, 42);
    // The bound is below 0.2 because the outlier pulls the fitted curve, with its free weight
    // exponent, a little towards itself.
    EXPECT_GT(r.worstRelativeResidual, 0.15);
    std::vector<FitResidual> rows;
    // Takes the finished result as well as the data and options: the residuals are measured
    // against the fitted K and exponents. Rows come in table order, which the check of rows[40]
    // depends on.
    ForEachResidual(t.Data(), options, r, [&](const FitResidual& row) { rows.push_back(row); });
    ASSERT_EQ(rows.size(), 100u);
    int outliers = 0;
    double sumSquares = 0;
    for (const FitResidual& row : rows) {
        outliers += row.outlier;
        EXPECT_NEAR(row.relative, (row.observed - row.model) / row.model, 1e-12);
        sumSquares += std::pow(std::log(row.observed / row.model), 2);
    }
    EXPECT_EQ(outliers, 1);
    EXPECT_TRUE(rows[40].outlier);
    EXPECT_EQ(rows[40].line, 42);
    EXPECT_NEAR(rows[40].relative, r.worstRelativeResidual, 1e-14);
    // The root mean square divides by the number of rows, 100, and not by the degrees of freedom
    // left after the fit.
    EXPECT_NEAR(std::sqrt(sumSquares / 100), r.rmsLogResidual, 1e-12);
}

// The second pass in parts, worked out in any order (as on several
// threads), gives the very doubles of one row at a time.
TEST(Fit, ResidualPartsAddUpAsRowsDo) {
    constexpr std::size_t kPart = FitAccumulator::kResidualPart;
    // Three full parts and one of 123 rows, so that the short last part is covered as well.
    const Table t = MakeTable(3 * kPart + 123, 2400, Exponents{0.8, 0.65, 0.45, 1.5}, 7, 0.05);
    FitOptions options;
    options.free = {true, true, true};
    const FitResult oneByOne = Fit(t.Data(), options);
    ASSERT_TRUE(oneByOne.Ok()) << oneByOne.error;

    const FitUnits units{Unit::millimetre, Unit::kilogram,         Unit::degree,
                         Unit::millimetre, Unit::metre_per_second, true};
    const FitLogReader reader(units, options.settings.kConvention);
    FitAccumulator fit(units, options);
    std::vector<FitLogRow> logs;
    for (std::size_t i = 0; i < t.v.size(); ++i) {
        const FitRow row{t.d[i], t.m[i], t.a[i], t.b[i], t.v[i], t.lines[i]};
        // Keeps the logarithms of every row, since the second pass needs them again after the
        // solve. Both passes must see the same values, or the sums could differ in the last bits.
        logs.push_back(reader.Of(row));
        fit.Add(row, logs.back());
    }
    // Residuals need the solved K and exponents, so this must come after the last Add and before
    // the first ResidualsOf.
    ASSERT_TRUE(fit.Solve());
    std::vector<FitAccumulator::ResidualPart> parts(4);
    // Works from the last part to the first to show that a part does not depend on those before
    // it. The parts have to start at multiples of kPart, and the minimum cuts the last one to the
    // rows that remain.
    for (std::size_t k = parts.size(); k-- > 0;)
        parts[k] = fit.ResidualsOf(
            std::span(logs).subspan(k * kPart, std::min(kPart, logs.size() - k * kPart)));
    // The partial sums are added in row order although they were worked out in reverse.
    // Floating-point addition depends on its order, so adding them otherwise could change the last
    // bits, and the comparisons below are exact.
    for (const auto& part : parts) fit.AddResiduals(part);
    const FitResult inParts = fit.Finish();
    EXPECT_EQ(inParts.rowsUsed, oneByOne.rowsUsed);
    EXPECT_EQ(inParts.rmsLogResidual, oneByOne.rmsLogResidual);
    EXPECT_EQ(inParts.rSquared, oneByOne.rSquared);
    EXPECT_EQ(inParts.residualScale, oneByOne.residualScale);
    EXPECT_EQ(inParts.worstLine, oneByOne.worstLine);
    EXPECT_EQ(inParts.worstRelativeResidual, oneByOne.worstRelativeResidual);
    EXPECT_EQ(inParts.kfactorUncertainty.standardError, oneByOne.kfactorUncertainty.standardError);
    EXPECT_EQ(inParts.weightUncertainty.high, oneByOne.weightUncertainty.high);
}

// Each table leaves the unknowns undetermined in a different way, and the fit must say which
// instead of returning numbers. Two rows can't settle ln K and two exponents, which is three
// unknowns.
TEST(Fit, Failures) {
    const Table good = MakeTable(10, 2400, Exponents{}, 4, 0.01);
    Table sameDiameter = good;
    // With one diameter throughout, its logarithm is a constant, and the effect of its exponent
    // can't be told from that of K.
    for (double& d : sameDiameter.d) d = 57;
    Table proportional = good;
    // A thickness of twice the diameter has ln b = ln d + ln 2, so raising one exponent and
    // lowering the other by the same amount is made up for by K.
    for (std::size_t i = 0; i < good.d.size(); ++i) proportional.b[i] = 2 * proportional.d[i];
    const Table two = MakeTable(2, 2400, Exponents{}, 5);
    struct Case {
        const char* name;
        const Table* table;
        FreeExponents free;
        const char* says;
    };
    const Table empty;
    const Case cases[] = {
        {"no_rows", &empty, {}, "no usable rows"},
        {"too_few_rows", &two, {true, true, false}, "2 rows are too few to fit 3 unknowns"},
        {"diameter_never_varies",
         &sameDiameter,
         {.diameter = true},
         "every diameter is equal (57 mm)"},
        {"diameter_and_thickness_together",
         &proportional,
         {true, true, false},
         "the diameter and thickness vary together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitOptions options;
        options.free = c.free;
        const FitResult r = Fit(c.table->Data(), options);
        // Looks for the part of the message that names the cause, leaving the rest of its wording
        // free.
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    }
    // Fixed, the equal diameters are no obstacle.
    EXPECT_TRUE(Fit(sameDiameter.Data(), FitOptions{}).Ok());
}

// Names are taken in either case with spaces around them. An empty text is valid and frees
// nothing, which differs from the empty optional returned for a name that isn't one of the three.
TEST(ParseFreeExponents, NamesAndFaults) {
    std::string error;
    const auto all = ParseFreeExponents("Diameter, thickness,weight", error);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Count(), 3);
    EXPECT_EQ(ParseFreeExponents("", error)->Count(), 0);
    EXPECT_FALSE(ParseFreeExponents("angle", error));
    EXPECT_NE(error.find("'angle'"), std::string::npos);
}

// Gives a braced list the vector type the reader takes. The views do not own their text, so a
// string behind one must outlive the call it is passed to.
std::vector<std::string_view> Cells(std::initializer_list<std::string_view> cells) { return cells; }

// Columns are found by name, so their order is free and unrelated ones such as gun are passed
// over. A suffix sets the unit; without one the table's unit system does.
TEST(FitTable, FindsColumnsByNameAndUnit) {
    FitTable table(UnitSystem::imperial);
    std::string error;
    ASSERT_TRUE(table.ReadHeader(
        Cells({"gun", "Diameter_mm", "WEIGHT", "strike_m_s", "thickness_in", "kfactor"}), error))
        << error;
    // An empty string means the row was kept; otherwise AddRow returns the reason it was skipped.
    // Spaces around a number, as in ' 4.5 ', are ignored.
    EXPECT_EQ(table.AddRow(Cells({"a", "57", "6.9", "973.8", " 4.5 ", "2400"}), 2), "");
    const FitData data = table.Data();
    EXPECT_EQ(data.diameter.unit, Unit::millimetre);
    EXPECT_EQ(data.weight.unit, Unit::pound);  // bare: the unit system's
    EXPECT_EQ(data.strike.unit, Unit::metre_per_second);
    EXPECT_EQ(data.thickness.unit, Unit::inch);
    EXPECT_TRUE(data.angle.values.empty());  // absent: 0°
    EXPECT_EQ(data.thickness.values[0], 4.5);

    struct HeaderCase {
        const char* name;
        std::vector<std::string_view> header;
        const char* says;
    };
    // A suffix of the wrong kind does not make a strike column with a bad unit: strike_kg is not
    // recognised at all, so strike is reported missing. Two columns for one quantity are refused
    // even when their units differ, since nothing says which to use.
    const HeaderCase faults[] = {
        {"missing_strike",
         {"diameter", "weight", "thickness"},
         "no strike column (strike, strike_m_s, strike_ft_s)"},
        {"unit_of_the_wrong_kind",
         {"diameter", "weight", "thickness", "strike_kg"},
         "no strike column (strike, strike_m_s, strike_ft_s)"},
        {"two_diameters",
         {"diameter_mm", "weight", "thickness", "strike", "Diameter_in"},
         "two diameter columns: 'diameter_mm' and 'Diameter_in'"},
    };
    for (const HeaderCase& c : faults) {
        SCOPED_TRACE(c.name);
        FitTable t(UnitSystem::metric);
        EXPECT_FALSE(t.ReadHeader(c.header, error));
        EXPECT_EQ(error, c.says);
    }
}

// Whether a row's values are kept is settled by two comparisons for most
// values and in full for the rest; at and around where one gives way to the
// other, in every unit, the verdict is the full check's.
TEST(FitTable, KeepsExactlyTheValuesTheFullCheckKeeps) {
    struct Column {
        const char* suffix;
        Unit unit;
        Kind kind;
    };
    const Column columns[] = {
        {"mm", Unit::millimetre, Kind::length},       {"in", Unit::inch, Kind::length},
        {"kg", Unit::kilogram, Kind::mass},           {"lb", Unit::pound, Kind::mass},
        {"m_s", Unit::metre_per_second, Kind::speed}, {"ft_s", Unit::foot_per_second, Kind::speed}};
    const double dmax = std::numeric_limits<double>::max(),
                 dmin = std::numeric_limits<double>::min();
    std::vector<double> values = {
        0,        -0.0, -1,       5e-324, dmin,
        4 * dmin, dmax, dmax / 4, 1e308,  std::numeric_limits<double>::infinity(),
        57};
    // Where the fast range ends for any factor: a quarter of the extremes
    // over each factor, and the doubles either side.
    for (const Column& c : columns)
        for (const UnitSystem convention : {UnitSystem::metric, UnitSystem::imperial}) {
            const long double factor = ConversionFactor(c.unit, RelationUnit(c.kind, convention));
            for (double edge :
                 {static_cast<double>(4 * dmin / factor), static_cast<double>(dmax / 4 / factor),
                  static_cast<double>(dmax / factor), static_cast<double>(dmin / factor),
                  static_cast<double>(5e-324 / factor)})
                for (int step = -2; step <= 2; ++step) {
                    // Walks one or two neighbouring doubles down or up from the edge, so the
                    // values on both sides of each limit are tried and not just the limit as
                    // rounded.
                    double v = edge;
                    for (int i = 0; i < std::abs(step); ++i)
                        v = std::nextafter(v, step < 0 ? 0.0 : dmax);
                    values.push_back(v);
                }
        }
    const auto text = [](double v) {
        char buffer[64];
        // Seventeen significant digits identify a double exactly, so the cell reads back as the
        // very value whose verdict is computed below.
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        return std::string(buffer);
    };
    for (const Column& c : columns) {
        const Quantity quantity = c.kind == Kind::length ? Quantity::diameter
                                  : c.kind == Kind::mass ? Quantity::weight
                                                         : Quantity::strike;
        for (const double v : values) {
            // The full check, worked out independently: the value must be positive and finite as
            // written, and again after conversion to the relation's unit in both conventions. For
            // example 1e308 m/s is finite, but in ft/s it is 3.28e308, above the largest double,
            // so it is refused.
            bool valid = v > 0 && std::isfinite(v);
            for (const UnitSystem convention : {UnitSystem::metric, UnitSystem::imperial}) {
                const double inRelation = static_cast<double>(
                    v * ConversionFactor(c.unit, RelationUnit(c.kind, convention)));
                valid = valid && inRelation > 0 && std::isfinite(inRelation);
            }
            const std::string suffix = std::string("_") + c.suffix;
            FitTable table(UnitSystem::metric);
            std::string error;
            ASSERT_TRUE(table.ReadHeader(
                Cells({quantity == Quantity::diameter ? "diameter" + suffix : "diameter",
                       quantity == Quantity::weight ? "weight" + suffix : "weight", "thickness",
                       quantity == Quantity::strike ? "strike" + suffix : "strike"}),
                error))
                << error;
            const std::string cell = text(v);
            std::vector<std::string_view> row = {"57", "3.14", "114", "973.8"};
            // Puts the value under test in its own column, 0, 1 or 3, and leaves sound values in
            // the others, so that it alone decides whether the row is kept.
            row[quantity == Quantity::diameter ? 0 : quantity == Quantity::weight ? 1 : 3] = cell;
            EXPECT_EQ(table.AddRow(row, 2).empty(), valid) << cell << " " << c.suffix;
        }
    }
    // An angle: at least 0° and below 90°, in degrees or in radians.
    for (const char* header : {"angle", "angle_deg", "angle_rad"}) {
        for (const double v : {-0.0, 0.0, -5e-324, 5e-324, 89.999999999999986, 90.0,
                               1.5707963267948963, 1.5707963267948966, 1.5707963267948968, 1e300}) {
            FitTable table(UnitSystem::metric);
            std::string error;
            ASSERT_TRUE(table.ReadHeader(
                Cells({"diameter", "weight", header, "thickness", "strike"}), error));
            const std::string cell = text(v);
            // Converts in long double because the edge needs it. The double 1.5707963267948966
            // lies just under π/2, about 3.5e-15 degrees short of 90, and is kept; rounded to
            // double the product would be 90 and be refused. The next double up is past the right
            // angle. Negative zero passes, since -0.0 >= 0 holds.
            const long double degrees = v * (std::string(header) == "angle_rad"
                                                 ? ConversionFactor(Unit::radian, Unit::degree)
                                                 : 1.0L);
            EXPECT_EQ(table.AddRow(Cells({"57", "3.14", cell, "114", "973.8"}), 2).empty(),
                      degrees >= 0 && degrees < 90)
                << cell << " " << header;
        }
    }
}

// A bad row is skipped with a reason that names the quantity, and the rows after it are still
// read. 1.6 rad is 91.7°, past the limit, and the message quotes it in the column's own unit.
TEST(FitTable, SkipsRowsAndSaysWhy) {
    FitTable table(UnitSystem::metric);
    std::string error;
    ASSERT_TRUE(
        table.ReadHeader(Cells({"diameter", "weight", "angle_rad", "thickness", "strike"}), error));
    struct RowCase {
        std::vector<std::string_view> cells;
        const char* says;
    };
    const RowCase rows[] = {
        {{"57", "3.14", "0", "114", "973.8"}, ""},
        {{"57", "", "0", "114", "973.8"}, "empty weight"},
        {{"57", "3.14", "0", "114", "fast"}, "strike 'fast' is not a number"},
        {{"57", "0", "0", "114", "973.8"}, "weight must be positive and finite (got 0 kg)"},
        {{"57", "3.14", "1.6", "114", "973.8"},
         "angle must be at least 0° and below 90° (got 1.6 rad)"},
        {{"57", "3.14", "0"}, "no thickness cell"},
        // Valid values whose logarithm in the relation's units is infinite.
        {{"5e-324", "3.14", "0", "114", "973.8"},
         "diameter 5e-324 mm is beyond the range whose logarithm a fit can take"},
        {{"57", "3.14", "0", "114", "1e308"},
         "strike 1e308 m/s is beyond the range whose logarithm a fit can take"},
    };
    std::int64_t line = 2;
    // The line number advances for skipped rows too, so that it stays the row's place in the file.
    for (const RowCase& r : rows) EXPECT_EQ(table.AddRow(r.cells, line++), r.says);
    EXPECT_EQ(table.RowsKept(), 1);
    EXPECT_EQ(table.Data().lines[0], 2);
    EXPECT_EQ(table.Data().angle.unit, Unit::radian);
}

}  // namespace
}  // namespace demarre::engine
