// The six range checks and three given-tests: what each does to its field's
// colour, the status panel and the working state.

#include <functional>
#include <ostream>

#include "tests/solver/form_fixture.h"

namespace demarre::testing {
namespace {

// Each row ties a TForm1 check to the fixture edit box it reads and the working-state variable it
// fills, so the member pointers in a row must all belong to the same field. RangeCheck feeds a
// row's texts through that check, and its tests then look at the colour, the status panel and the
// stored value left on the fixture. GivenTest turns this round: its parameter is a text, and the
// loop inside the test goes over the fields.
struct CheckCase {
    const char* name;
    void (TForm1::*check)(bool&);
    MemoryEditBox FormFixture::*field;
    double WorkingState::*variable;
    const char* good;     // a text that passes
    // In the variable's unit, not always the typed one: " 57" is stored as 0.57 and "114" as 1.14,
    // while "3.14" stays 3.14. The comparison is exact, so the literal must be the very double the
    // check computes.
    double stored;        // what the good text stores
    const char* bad;      // a text that fails
    const char* message;  // the status text of the failure
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase; without it a failure would print the struct's raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class RangeCheck : public FormFixture, public ::testing::WithParamInterface<CheckCase> {
protected:
    bool Run(const char* text) {
        const CheckCase& c = GetParam();
        (this->*c.field).SetText(text);
        // Starting from false means a pass must be written by the check itself.
        bool ok = false;
        (form.*c.check)(ok);
        return ok;
    }
    MemoryEditBox& Field() { return this->*GetParam().field; }
    double Variable() { return form.State().*GetParam().variable; }
};

TEST_P(RangeCheck, PassStoresTheValueAndEmptiesAnotherFieldsMessage) {
    status.SetText("Some other error");
    EXPECT_TRUE(Run(GetParam().good));
    EXPECT_EQ(Variable(), GetParam().stored);
    EXPECT_EQ(Field().Color(), TColor::clWindow);
    EXPECT_EQ(status.Text(), "");
}

TEST_P(RangeCheck, FailureGreysTheFieldNamesItAndKeepsThePreviousValue) {
    // The good text goes first so that the variable holds a known value: for the weight, 3.14 must
    // survive the failing "0.1".
    ASSERT_TRUE(Run(GetParam().good));
    EXPECT_FALSE(Run(GetParam().bad));
    EXPECT_EQ(Field().Color(), TColor::clSilver);
    EXPECT_EQ(status.Text(), GetParam().message);
    EXPECT_EQ(Variable(), GetParam().stored);
}

TEST_P(RangeCheck, FieldStaysSilverUntilItsOwnCheckPasses) {
    EXPECT_FALSE(Run(GetParam().bad));
    EXPECT_TRUE(Run(GetParam().good));
    EXPECT_EQ(Field().Color(), TColor::clWindow);
    EXPECT_EQ(status.Text(), "");
}

TEST_P(RangeCheck, OverflowingTextIsSimplyOutOfRange) {
    // 1e400 is too large for a double but fits an 80-bit extended value, whose limit is near
    // 1.2e4932; the other three exceed both.
    for (const char* text : {"1e400", "1e5000", "-1e5000", "5e5120"}) {
        EXPECT_FALSE(Run(text)) << text;
        EXPECT_EQ(Field().Color(), TColor::clSilver) << text;
        EXPECT_EQ(status.Text(), GetParam().message) << text;
    }
}

// The bad texts fail for different reasons: "57 " has a trailing blank where the leading one in "
// 57" is accepted, " " holds no number, and the rest are numbers out of range. The names become
// part of the test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Fields, RangeCheck,
    ::testing::Values(CheckCase{"Diameter", &TForm1::CheckDiameter, &FormFixture::diameter,
                                &WorkingState::Diameter, " 57", 0.57, "57 ", "Diameter error"},
                      CheckCase{"Weight", &TForm1::CheckWeight, &FormFixture::weight,
                                &WorkingState::Weight, "3.14", 3.14, "0.1", "Weight error"},
                      CheckCase{"Angle", &TForm1::CheckAngle, &FormFixture::angle,
                                &WorkingState::Angle, "30", 30, "45.5", "Angle error"},
                      CheckCase{"Thickness", &TForm1::CheckThickness, &FormFixture::thickness,
                                &WorkingState::Thickness, "114", 1.14, " ", "Thickness error"},
                      CheckCase{"KFactor", &TForm1::CheckKFactor, &FormFixture::kfactor,
                                &WorkingState::KFactor, "2400", 2400, "1500", "Thickness K factor"},
                      CheckCase{"Strike", &TForm1::CheckStrike, &FormFixture::strike,
                                &WorkingState::Strike, "973.8", 973.8, "5000",
                                "Strike Velocity error"}),
    [](const auto& info) { return info.param.name; });

TEST_F(FormFixture, OtherChecksLeaveAGreyFieldGrey) {
    // Starts true, unlike in Run, so the assertion below proves that a failing check writes false.
    bool ok = true;
    weight.SetText("0");
    form.CheckWeight(ok);
    ASSERT_FALSE(ok);
    // A passing check empties the panel even while the weight is still wrong, so a silver field
    // can stand beside an empty status text.
    form.CheckDiameter(ok);
    form.CheckAngle(ok);
    EXPECT_EQ(weight.Color(), TColor::clSilver);
    EXPECT_EQ(status.Text(), "");
}

TEST_F(FormFixture, EmptyAngleIsZeroButEmptyDiameterFails) {
    bool ok = false;
    angle.SetText("");
    form.CheckAngle(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(form.State().Angle, 0);
    // The flag is still true from the angle, so the false below comes from the diameter check.
    diameter.SetText("");
    form.CheckDiameter(ok);
    EXPECT_FALSE(ok);
}

struct GivenCase {
    const char* name;
    const char* text;
    bool given;
};

void PrintTo(const GivenCase& c, std::ostream* os) { *os << c.name; }

class GivenTest : public FormFixture, public ::testing::WithParamInterface<GivenCase> {};

// Given means "reads as a number", whatever its range; a given-test touches
// neither colours nor the status panel.
TEST_P(GivenTest, AllThreeFlagsFollowTheirFields) {
    struct Target {
        MemoryEditBox& field;
        void (TForm1::*test)();
        bool WorkingState::*flag;
    };
    for (const Target& t :
         {Target{thickness, &TForm1::TestThicknessGiven, &WorkingState::ThicknessGiven},
          Target{kfactor, &TForm1::TestKFactorGiven, &WorkingState::KFactorGiven},
          Target{strike, &TForm1::TestStrikeGiven, &WorkingState::StrikeGiven}}) {
        t.field.SetText(GetParam().text);
        t.field.SetColor(TColor::clSilver);
        status.SetText("Diameter error");
        // Starts at the opposite of the expected value, so a given-test that writes nothing fails:
        // for "abc" the flag goes in true and must come out false.
        form.State().*t.flag = !GetParam().given;
        (form.*t.test)();
        EXPECT_EQ(form.State().*t.flag, GetParam().given);
        EXPECT_EQ(t.field.Color(), TColor::clSilver);
        EXPECT_EQ(status.Text(), "Diameter error");
    }
}

// "5000" counts as given although the strike's range check rejects it, and so does "1e5000", which
// overflows.
INSTANTIATE_TEST_SUITE_P(
    Texts, GivenTest,
    ::testing::Values(GivenCase{"Number", "973.8", true}, GivenCase{"OutOfRange", "5000", true},
                      GivenCase{"BeyondExtended", "1e5000", true}, GivenCase{"Empty", "", false},
                      GivenCase{"OneBlank", " ", false}, GivenCase{"Letters", "abc", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace demarre::testing
