/*
 * Tests sweeps over a grid of values, from the text of an axis to the printed table. ParseAxis
 * turns name=START:STOP:STEP or name=value,value into an Axis; CheckSweep and CheckWide refuse a
 * specification with a kind of fault; RunSweep hands one row per grid point to a callback, where
 * SweepCsv and SweepTally take it up. In a sweep that runs, a quantity is fixed, varied on one
 * axis, or the single one left to solve. So a value ClassicShot fixes must be reset before a test
 * varies it or solves for it.
 */
#include "engine/core/sweep.h"

#include <gtest/gtest.h>

#include <cmath>

namespace demarre::engine {
namespace {

// One axis text that must parse, with its point count and the number at both ends. The unit is the
// one expected at the last point; for a range that is START's unit.
struct AxisCase {
    const char* name;
    const char* text;
    Quantity quantity;
    std::int64_t size;
    double first;
    double last;
    Unit unit;
};

// The count is the number of whole steps that fit between START and STOP, plus one. Steps of
// 3.3334 from 0 to 10 would put a third step at 10.0002, so the axis ends at 6.6668 with 3 points.
// Three steps of 3.333333333 reach 9.999999999, close enough to count as reaching STOP. STOP and
// STEP may have units of their own: 16 in is 406.4 mm, so from 300 mm in steps of 1 cm the last of
// the 11 points is 400 mm.
TEST(ParseAxis, RangesAndLists) {
    const AxisCase cases[] = {
        {"units_on_every_bound", "strike=1500ft/s:2500ft/s:250ft/s", Quantity::strike, 5, 1500,
         2500, Unit::foot_per_second},
        {"default_unit", "angle=0:60:15", Quantity::angle, 5, 0, 60, Unit::degree},
        {"inexact_step_lands_on_stop", "angle=0:1:0.1", Quantity::angle, 11, 0, 1, Unit::degree},
        {"stop_not_reached", "angle=0:1:0.3", Quantity::angle, 4, 0, 0.9, Unit::degree},
        {"within_tolerance_of_stop", "angle=0:10:3.333333333", Quantity::angle, 4, 0, 10,
         Unit::degree},
        {"beyond_tolerance_of_stop", "angle=0:10:3.3334", Quantity::angle, 3, 0, 6.6668,
         Unit::degree},
        {"descending", "strike=900:500:-100", Quantity::strike, 5, 900, 500,
         Unit::metre_per_second},
        {"stop_and_step_in_other_units", "diameter=300mm:16in:1cm", Quantity::diameter, 11, 300,
         400, Unit::millimetre},
        {"single_point", "strike=600:600:10", Quantity::strike, 1, 600, 600,
         Unit::metre_per_second},
        {"stop_a_tiny_fraction_of_a_step_away", "angle=10:10.00000001:100", Quantity::angle, 1, 10,
         10, Unit::degree},
        {"name_in_any_case", "KFactor=2000:2400:100", Quantity::kfactor, 5, 2000, 2400, Unit::none},
        {"list_with_units", "weight=1,2.5 lb,3kg", Quantity::weight, 3, 1, 3, Unit::kilogram},
        {"one_value", "thickness=4 in", Quantity::thickness, 1, 4, 4, Unit::inch},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AxisReading parse = ParseAxis(c.text, UnitSystem::metric);
        // Stops the test here on a parse fault, with its message, because the next line
        // dereferences the optional.
        ASSERT_TRUE(parse.axis) << parse.fault.message;
        const Axis& axis = *parse.axis;
        EXPECT_EQ(axis.quantity, c.quantity);
        ASSERT_EQ(axis.Size(), c.size);
        // The first point is START itself, so it is compared exactly. The last may carry the
        // rounding of a multiplication and is given 1e-12. That is still tight enough to show that
        // an axis ending within tolerance takes STOP's value: 9.999999999 would miss 10 by 1e-9.
        EXPECT_EQ(axis.At(0).number, c.first);
        EXPECT_NEAR(axis.At(c.size - 1).number, c.last, 1e-12);
        EXPECT_EQ(axis.At(c.size - 1).unit, c.unit);
    }
    // In a list each value keeps its own unit.
    const Axis list = *ParseAxis("weight=1,2.5 lb,3kg", UnitSystem::imperial).axis;
    // The bare 1 takes the default of the unit system passed in, pounds here, where the same text
    // read as metric above gives kilograms.
    EXPECT_EQ(list.At(0).unit, Unit::pound);
    EXPECT_EQ(list.At(1).unit, Unit::pound);
    EXPECT_EQ(list.At(2).unit, Unit::kilogram);
    // Values are computed from START, not accumulated: no drift over a long axis.
    const Axis fine = *ParseAxis("angle=0:89.999:0.001", UnitSystem::metric).axis;
    EXPECT_EQ(fine.Size(), 89'999 + 1);
    // Exact equality is the point of this check: adding 0.001 fifty thousand times would gather
    // rounding errors and miss 50.0.
    EXPECT_EQ(fine.At(50'000).number, 50.0);
}

// One axis text that must be refused, and the kind of fault it must give: usage when the argument
// has the wrong shape or makes no finite, reachable range, value when a single measure in it can't
// be read as that quantity.
struct AxisFaultCase {
    const char* name;
    const char* text;
    SweepFault::Kind kind;
};

// Two cases turn on magnitude. 1e999 overflows a double and is refused as an infinite bound, and
// 0:1e300:1 has finite bounds but more points than an axis may have. A step pointing away from
// STOP is a fault rather than an empty axis.
TEST(ParseAxis, Faults) {
    const AxisFaultCase cases[] = {
        {"no_equals", "strike", SweepFault::Kind::usage},
        {"unknown_quantity", "speed=1:2:1", SweepFault::Kind::usage},
        {"zero_step", "strike=500:900:0", SweepFault::Kind::usage},
        {"step_away_from_stop", "strike=500:900:-100", SweepFault::Kind::usage},
        {"upward_step_going_down", "strike=900:500:100", SweepFault::Kind::usage},
        {"two_parts", "strike=500:900", SweepFault::Kind::usage},
        {"range_and_list", "strike=500:900:100,5", SweepFault::Kind::usage},
        {"empty_list_value", "strike=500,,600", SweepFault::Kind::usage},
        {"empty_body", "strike=", SweepFault::Kind::usage},
        {"infinite_bound", "strike=1e999:1:1", SweepFault::Kind::usage},
        {"too_many_points", "strike=0:1e300:1", SweepFault::Kind::usage},
        {"unknown_unit", "strike=500yd/s,600", SweepFault::Kind::value},
        {"wrong_kind_of_unit", "diameter=57kg:60:1", SweepFault::Kind::value},
        {"not_a_number", "angle=abc", SweepFault::Kind::value},
    };
    for (const AxisFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AxisReading parse = ParseAxis(c.text, UnitSystem::metric);
        ASSERT_FALSE(parse.axis);
        EXPECT_EQ(parse.fault.kind, c.kind) << parse.fault.message;
        EXPECT_FALSE(parse.fault.message.empty());
    }
    // A value fault also names the quantity it concerns, so that a caller can point at the right
    // field.
    EXPECT_EQ(ParseAxis("diameter=57kg", UnitSystem::metric).fault.field, Quantity::diameter);
}

Measure M(double number, Unit unit) { return {number, unit}; }

// 57 mm, 3.14 kg, 114 mm, K 2400; angle and strike left to the caller.
SweepSpec ClassicShot() {
    // Two quantities stay unset, so a test must fix or vary one of them to leave exactly one
    // unknown.
    SweepSpec spec;
    spec.fixed[Index(Quantity::diameter)] = M(57, Unit::millimetre);
    spec.fixed[Index(Quantity::weight)] = M(3.14, Unit::kilogram);
    spec.fixed[Index(Quantity::thickness)] = M(114, Unit::millimetre);
    spec.fixed[Index(Quantity::kfactor)] = M(2400, Unit::none);
    return spec;
}

// Bare numbers are read as metric whatever units the sweep answers in. The text must be a valid
// axis, since the optional is dereferenced without a check.
Axis Vary(const char* text) { return *ParseAxis(text, UnitSystem::metric).axis; }

// Each case copies a valid sweep and changes what its name says, so that the fault has one cause.
// The kinds differ by what is wrong: usage for how quantities are given or varied, unknown for the
// number left to solve, value for a bad number, size for the grid.
TEST(CheckSweep, FaultsAndTheirKinds) {
    struct Case {
        const char* name;
        SweepSpec spec;
        std::optional<SweepFault::Kind> kind;  // none: the sweep runs
    };
    using enum SweepFault::Kind;
    std::vector<Case> cases;
    // The base case fixes four quantities and varies the angle, which leaves strike as the one
    // unknown.
    SweepSpec ok = ClassicShot();
    ok.axes = {Vary("angle=0:30:10")};
    cases.push_back({"runs", ok, std::nullopt});
    SweepSpec twice = ok;
    twice.axes.push_back(Vary("kfactor=2000,2400"));
    cases.push_back({"given_and_varied", twice, usage});
    SweepSpec sameAxis = ok;
    sameAxis.axes.push_back(Vary("angle=5"));
    cases.push_back({"varied_twice", sameAxis, usage});
    SweepSpec none = ok;
    // Without an axis both angle and strike are unset, which would also be two unknowns. The
    // expected kind is usage, so the missing axis has to be reported before the unknowns are
    // counted.
    none.axes.clear();
    cases.push_back({"nothing_varied", none, usage});
    SweepSpec twoUnknowns = ok;
    // K and strike are now both unset, one more than can be solved for.
    twoUnknowns.fixed[Index(Quantity::kfactor)].reset();
    cases.push_back({"two_left_to_solve", twoUnknowns, unknown});
    SweepSpec noUnknown = ok;
    noUnknown.fixed[Index(Quantity::strike)] = M(900, Unit::metre_per_second);
    cases.push_back({"nothing_left_to_solve", noUnknown, unknown});
    SweepSpec zeroWeight = ok;
    zeroWeight.fixed[Index(Quantity::weight)] = M(0, Unit::kilogram);
    cases.push_back({"invalid_fixed_value", zeroWeight, value});
    SweepSpec badExponent = ok;
    badExponent.settings.exponents.diameter = -1;
    cases.push_back({"invalid_exponent", badExponent, value});
    // Two axes of 2^32 points overflow a 64-bit count to 0.
    SweepSpec overflowing = ClassicShot();
    // Strike and diameter become the axes and the angle is fixed, so thickness must be the
    // unknown. The faults of the other kinds are thus ruled out and the grid's size alone decides.
    overflowing.fixed[Index(Quantity::angle)] = M(0, Unit::degree);
    overflowing.fixed[Index(Quantity::thickness)].reset();
    overflowing.fixed[Index(Quantity::diameter)].reset();
    overflowing.axes = {Vary("strike=1:4294967296:1"), Vary("diameter=1:4294967296:1")};
    cases.push_back({"grid_beyond_64_bits", overflowing, size});
    SweepSpec tooMany = overflowing;
    // 2097152 is 2^21 and 524289 is 2^19 + 1, whose product is 2^40 + 2^21. It fits easily in 64
    // bits, so this case tests the limit itself and not the overflow guard.
    tooMany.axes = {Vary("strike=1:2097152:1"), Vary("diameter=1:524289:1")};  // 2^40 + 2^21 points
    cases.push_back({"grid_beyond_2_40_points", tooMany, size});
    SweepSpec longest = ok;
    // Counting both ends gives 2^40 + 1 points, exactly the largest grid allowed.
    longest.axes = {Vary("angle=0:1099511627776:1")};  // one axis of 2^40 steps
    cases.push_back({"one_axis_of_2_40_steps", longest, std::nullopt});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SweepFault> fault = CheckSweep(c.spec);
        // Compares optionals, so a sweep that runs matches a case without a kind, and a fault
        // where none is expected fails too.
        EXPECT_EQ(fault ? std::optional(fault->kind) : std::nullopt, c.kind)
            << (fault ? fault->message : "");
    }
    EXPECT_EQ(CheckSweep(zeroWeight)->field, Quantity::weight);
    // The message shows the two axis sizes rather than their product, which 64 bits could not
    // hold.
    EXPECT_EQ(CheckSweep(overflowing)->message,
              "the grid has 4294967296 × 4294967296 points, more than 2^40 + 1");
}

// In a wide table the second axis becomes the columns, so its length has a bound of its own,
// 100000, far below the bound on the grid. Both specifications pass CheckSweep first, which shows
// that the refusal comes from the wide form alone.
TEST(CheckWide, ColumnsOfTheSecondAxisAreBounded) {
    SweepSpec spec = ClassicShot();
    spec.fixed[Index(Quantity::thickness)].reset();
    spec.axes = {Vary("angle=0:30:10"), Vary("thickness=1:100000:1")};
    ASSERT_FALSE(CheckSweep(spec));
    EXPECT_FALSE(CheckWide(spec));
    spec.axes[1] = Vary("thickness=1:100001:1");
    ASSERT_FALSE(CheckSweep(spec));
    const std::optional<SweepFault> fault = CheckWide(spec);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, SweepFault::Kind::size);
    EXPECT_EQ(fault->message,
              "a wide table has at most 100000 columns of thickness; this sweep has 100001: write "
              "the long "
              "table instead");
}

// Gathers the rows in the order RunSweep delivers them; the tests that index the result depend on
// that order.
std::vector<SweepRow> Collect(const SweepSpec& spec) {
    std::vector<SweepRow> rows;
    RunSweep(spec, [&](const SweepRow& row) { rows.push_back(row); });
    return rows;
}

// Every point is the single solve of its values, the first axis slowest.
TEST(RunSweep, EachPointIsTheSingleSolve) {
    SweepSpec spec = ClassicShot();
    spec.settings.units = UnitSystem::imperial;
    spec.fixed[Index(Quantity::kfactor)].reset();
    spec.fixed[Index(Quantity::thickness)].reset();
    spec.fixed[Index(Quantity::strike)] = M(3000, Unit::foot_per_second);
    // Three angles by two values of K make six rows. The second axis runs fastest, so row r has
    // indices r / 2 and r % 2: row 5 has indices 2 and 1, which is 60° and K 2400.
    spec.axes = {Vary("angle=0:60:30"), Vary("kfactor=2000,2400")};
    ASSERT_FALSE(CheckSweep(spec));
    EXPECT_EQ(SweepUnknown(spec), Quantity::thickness);
    const std::vector<SweepRow> rows = Collect(spec);
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows[r].index[0], static_cast<std::int64_t>(r / 2));
        EXPECT_EQ(rows[r].index[1], static_cast<std::int64_t>(r % 2));
        // Rebuilds the point as a problem of its own from the row's given values, leaving out
        // thickness. The answers are then compared as identical doubles, so a sweep may not take a
        // numerical shortcut that a single solve does not.
        Problem p;
        for (const Quantity q : kAllQuantities)
            if (q != Quantity::thickness) p.given[Index(q)] = rows[r].given[Index(q)];
        const Solution single = Solve(p, spec.settings);
        ASSERT_EQ(rows[r].result.status, Status::solved);
        EXPECT_EQ(rows[r].values[Index(Quantity::thickness)], single.result.value);
        // Given values are written in the answer units: 57 mm as inches.
        EXPECT_EQ(rows[r].values[Index(Quantity::diameter)], 57 / 25.4);
    }
    EXPECT_EQ(rows[5].values[Index(Quantity::angle)], 60);
    EXPECT_EQ(rows[5].values[Index(Quantity::kfactor)], 2400);
}

// A point that can't be solved keeps its row: the unknown's cell is empty, the status column says
// why, and the run goes on to the next point. The columns keep one fixed order, whichever
// quantities are varied or solved.
TEST(SweepCsv, LongFormWithFailedPoints) {
    SweepSpec spec = ClassicShot();
    spec.fixed[Index(Quantity::weight)].reset();
    spec.fixed[Index(Quantity::kfactor)].reset();
    spec.fixed[Index(Quantity::strike)] = M(500, Unit::metre_per_second);
    spec.axes = {Vary("weight=0,3.14"), Vary("kfactor=2000,2400")};
    ASSERT_FALSE(CheckSweep(spec));
    SweepCsv csv(spec, false);
    std::string out = csv.Header();
    RunSweep(spec, [&](const SweepRow& row) { csv.AppendRow(row, out); });
    // 57 mm, 3.14 kg, K 2400 perforates 114 mm at 973.8 m/s: at 500 m/s no angle works.
    EXPECT_EQ(
        out,
        "diameter_mm,weight_kg,angle_deg,thickness_mm,kfactor_metric,strike_m_s,status,warnings\n"
        "57,0,,114,2000,500,weight must be positive and finite (got 0 kg),\n"
        "57,0,,114,2400,500,weight must be positive and finite (got 0 kg),\n"
        "57,3.14,,114,2000,500,no angle: the plate is not perforated even at 0°,\n"
        "57,3.14,,114,2400,500,no angle: the plate is not perforated even at 0°,\n");
}

// In the wide form a line is one value of the first axis and a cell is the answer for one value of
// the second. AppendRow gets one point at a time and ends the line after the last column, so rows
// must arrive in grid order.
TEST(SweepCsv, WideFormAndImperialHeaders) {
    SweepSpec spec = ClassicShot();
    spec.settings.units = UnitSystem::imperial;
    spec.fixed[Index(Quantity::thickness)].reset();
    spec.axes = {Vary("angle=0,60"), Vary("strike=600,800")};
    SweepCsv wide(spec, true);
    std::string out = wide.Header();
    std::vector<double> solved;
    RunSweep(spec, [&](const SweepRow& row) {
        wide.AppendRow(row, out);
        solved.push_back(row.values[Index(Quantity::thickness)]);
    });
    // The strike values were given in m/s; the header shows them in ft/s.
    const std::string expected =
        "angle_deg,strike_ft_s=1968.5039370078741,strike_ft_s=2624.6719160104985\n"
        "0," +
        ShortestDecimal(solved[0]) + "," + ShortestDecimal(solved[1]) +
        "\n"
        "60," +
        ShortestDecimal(solved[2]) + "," + ShortestDecimal(solved[3]) + "\n";
    EXPECT_EQ(out, expected);
    // K stays metric in the header although the units are imperial: its convention is a separate
    // setting, left alone in this test.
    EXPECT_EQ(SweepCsv(spec, false).Header(),
              "diameter_in,weight_lb,angle_deg,thickness_in,kfactor_metric,strike_ft_s,status,"
              "warnings\n");
    // Each number reads back as the same double.
    for (const double v : solved) EXPECT_EQ(std::stod(ShortestDecimal(v)), v);
}

// The 4 passed to SweepCsv limits numbers to four significant digits, so 57 mm prints as 2.244 in
// and 3.14 kg as 6.923 lb. The limits in the warning text are not cut that way: 20 mm and 300 mm
// appear as 0.787402 and 11.811 in.
TEST(SweepCsv, WarningsColumnNamesTheValuesOutsideTheClassicRanges) {
    SweepSpec spec = ClassicShot();
    spec.settings.units = spec.settings.kConvention = UnitSystem::imperial;
    spec.fixed[Index(Quantity::thickness)].reset();
    spec.fixed[Index(Quantity::kfactor)] = M(1602.77, Unit::none);  // an imperial K, in its range
    spec.fixed[Index(Quantity::strike)] = M(973.836291959284, Unit::metre_per_second);
    spec.axes = {Vary("angle=0,85")};
    SweepCsv csv(spec, false, 4);
    std::string out = csv.Header();
    SweepTally tally;
    RunSweep(spec, [&](const SweepRow& row) {
        csv.AppendRow(row, out);
        tally.Add(row);
    });
    // At 85° the angle is outside, and the thin plate the shot perforates there too;
    // in inches, as the request is imperial.
    EXPECT_EQ(out,
              "diameter_in,weight_lb,angle_deg,thickness_in,kfactor_imperial,strike_ft_s,status,"
              "warnings\n"
              "2.244,6.923,0,4.488,1603,3195,,\n"
              "2.244,6.923,85,0.1375,1603,3195,,angle outside 0 to 45 deg; thickness outside "
              "0.787402 to 11.811 in\n")
        << out;
    EXPECT_EQ(tally.points, 2);
    // Counts points, not warnings: the row at 85° has two values out of range and adds one.
    EXPECT_EQ(tally.warned, 1);
    EXPECT_EQ(tally.WarningSummary(),
              "1 of 2 points lie outside the classic ranges (angle, thickness): an extrapolation");
}

}  // namespace
}  // namespace demarre::engine
