// The Go sequence, the Clear buttons and the activation reset, run against
// in-memory fields as a user would drive the window.

#include <ostream>

#include "tests/solver/form_fixture.h"

namespace demarre::testing {
namespace {

using Kind = GoOutcome::Kind;

TEST_F(FormFixture, DefaultsSolveTheStrikeVelocity) {
    const GoOutcome outcome = form.Button1Click();
    EXPECT_EQ(outcome.kind, Kind::Solved);
    EXPECT_EQ(outcome.field, Quantity::strike);
    EXPECT_EQ(strike.Text(), "973.8");
    EXPECT_EQ(status.Text(), "");
    EXPECT_NEAR(form.State().Strike, 973.836, 0.0005);

    // All three now hold numbers: the next Go stops at the gate, changing nothing.
    EXPECT_EQ(form.Button1Click().kind, Kind::GateStop);
    EXPECT_EQ(strike.Text(), "973.8");
    EXPECT_EQ(kfactor.Text(), "2400");
    EXPECT_EQ(thickness.Text(), "114");
}

TEST_F(FormFixture, ClearAndGoChainSolvesEachInTurn) {
    form.Button1Click();
    form.Button2Click();
    EXPECT_EQ(kfactor.Text(), " ");
    EXPECT_EQ(form.Button1Click().field, Quantity::kfactor);
    EXPECT_EQ(kfactor.Text(), "2400");

    form.Button3Click();
    EXPECT_EQ(thickness.Text(), " ");
    const GoOutcome outcome = form.Button1Click();
    EXPECT_EQ(outcome.kind, Kind::Solved);
    EXPECT_EQ(outcome.field, Quantity::thickness);
    EXPECT_EQ(thickness.Text(), "114.0");
    EXPECT_EQ(status.Text(), "");

    form.Button4Click();
    EXPECT_EQ(strike.Text(), " ");
}

TEST_F(FormFixture, ClearTouchesNeitherColoursNorStatus) {
    kfactor.SetColor(TColor::clSilver);
    status.SetText("Thickness K factor");
    form.Button2Click();
    form.Button3Click();
    form.Button4Click();
    EXPECT_EQ(kfactor.Color(), TColor::clSilver);
    EXPECT_EQ(status.Text(), "Thickness K factor");
}

struct Sequence {
    const char* name;
    const char *diameter, *weight, *angle, *thickness, *kfactor, *strike;
    Kind kind;
    Quantity field;  // solved or failing field
    const char* status;
    const char* thicknessAfter;
    const char* kfactorAfter;
    const char* strikeAfter;
};

void PrintTo(const Sequence& c, std::ostream* os) { *os << c.name; }

class GoSequence : public FormFixture, public ::testing::WithParamInterface<Sequence> {};

TEST_P(GoSequence, EndsAsExpected) {
    const Sequence& s = GetParam();
    Fill(s.diameter, s.weight, s.angle, s.thickness, s.kfactor, s.strike);
    status.SetText("left over");
    const GoOutcome outcome = form.Button1Click();
    EXPECT_EQ(outcome.kind, s.kind);
    if (s.kind != Kind::GateStop) {
        EXPECT_EQ(outcome.field, s.field);
    }
    EXPECT_EQ(status.Text(), s.status);
    EXPECT_EQ(thickness.Text(), s.thicknessAfter);
    EXPECT_EQ(kfactor.Text(), s.kfactorAfter);
    EXPECT_EQ(strike.Text(), s.strikeAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, GoSequence,
    ::testing::Values(
        Sequence{"SmallestKFactor", "240", "0.2", "0", "300", "", "200", Kind::Solved,
                 Quantity::kfactor, "", "300", "  21", "200"},
        Sequence{"ThicknessFromStrike", "57", "3.14", "0", " ", "2400", "973.8", Kind::Solved,
                 Quantity::thickness, "", "114.0", "2400", "973.8"},
        Sequence{"LettersAreReplaced", "57", "3.14", "0", "114", "2400", "abc", Kind::Solved,
                 Quantity::strike, "", "114", "2400", "973.8"},
        Sequence{"TwoBlankStopsSilently", "57", "3.14", "0", "114", " ", "", Kind::GateStop,
                 Quantity::strike, "", "114", " ", ""},
        Sequence{"AllThreeGivenStopsSilently", "57", "3.14", "0", "114", "2400", "900",
                 Kind::GateStop, Quantity::strike, "", "114", "2400", "900"},
        Sequence{"AllThreeBlankFailsOnThickness", "57", "3.14", "0", "", " ", "x",
                 Kind::CheckFailed, Quantity::thickness, "Thickness error", "", " ", "x"},
        Sequence{"DiameterFirst", "300", "x", "x", "114", "2400", "", Kind::CheckFailed,
                 Quantity::diameter, "Diameter error", "114", "2400", ""},
        Sequence{"WeightSecond", "57", "0.1", "x", "114", "2400", "", Kind::CheckFailed,
                 Quantity::weight, "Weight error", "114", "2400", ""},
        Sequence{"AngleThird", "57", "3.14", "46", "114", "2400", "", Kind::CheckFailed,
                 Quantity::angle, "Angle error", "114", "2400", ""},
        Sequence{"KFactorOutOfRange", "57", "3.14", "0", "114", "1500", "", Kind::CheckFailed,
                 Quantity::kfactor, "Thickness K factor", "114", "1500", ""},
        Sequence{"StrikeOutOfRangeForKFactor", "57", "3.14", "0", "114", "", "5000",
                 Kind::CheckFailed, Quantity::strike, "Strike Velocity error", "114", "", "5000"},
        Sequence{"StrikeOutOfRangeForThickness", "57", "3.14", "0", "", "2400", "100",
                 Kind::CheckFailed, Quantity::strike, "Strike Velocity error", "", "2400", "100"},
        Sequence{"OverflowIsOutOfRange", "1e400", "3.14", "0", "114", "2400", "", Kind::CheckFailed,
                 Quantity::diameter, "Diameter error", "114", "2400", ""},
        Sequence{"OverflowInGivenFieldIsOutOfRange", "57", "3.14", "0", "114", "1e5000", "",
                 Kind::CheckFailed, Quantity::kfactor, "Thickness K factor", "114", "1e5000", ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(FormFixture, FirstFailureStopsTheRest) {
    diameter.SetText("300");
    weight.SetText("0");  // would fail too, but is never looked at
    form.Button1Click();
    EXPECT_EQ(diameter.Color(), TColor::clSilver);
    EXPECT_EQ(weight.Color(), TColor::clWindow);
    EXPECT_EQ(status.Text(), "Diameter error");
}

TEST_F(FormFixture, FailedFieldStaysSilverWhileShowingANewResult) {
    strike.SetText("5000");
    kfactor.SetText("");
    form.Button1Click();
    ASSERT_EQ(strike.Color(), TColor::clSilver);
    strike.SetText("");
    kfactor.SetText("2400");
    form.Button1Click();
    EXPECT_EQ(strike.Text(), "973.8");
    EXPECT_EQ(strike.Color(), TColor::clSilver);
    EXPECT_EQ(status.Text(), "");
}

TEST_F(FormFixture, ValuesFromAnEarlierGoNeverReachAFormula) {
    form.Button1Click();  // stores thickness 1.14 and K factor 2400
    strike.SetText("");
    thickness.SetText("20");
    const GoOutcome outcome = form.Button1Click();
    EXPECT_EQ(outcome.kind, Kind::Solved);
    EXPECT_NE(strike.Text(), "973.8");
    EXPECT_EQ(form.State().Thickness, 0.2);
}

TEST_F(FormFixture, ActivationResetsTheStateButNotTheFields) {
    form.Button1Click();
    strike.SetColor(TColor::clSilver);
    status.SetText("Diameter error");
    form.FormActivate();
    const WorkingState& s = form.State();
    EXPECT_EQ(s.Diameter, 0);
    EXPECT_EQ(s.Thickness, 0);
    EXPECT_EQ(s.Weight, 0);
    EXPECT_EQ(s.Angle, 0);
    EXPECT_EQ(s.KFactor, 0);
    EXPECT_EQ(s.Strike, 0);
    EXPECT_FALSE(s.ThicknessGiven || s.KFactorGiven || s.StrikeGiven);
    EXPECT_EQ(strike.Text(), "973.8");
    EXPECT_EQ(strike.Color(), TColor::clSilver);
    EXPECT_EQ(status.Text(), "Diameter error");
}

}  // namespace
}  // namespace demarre::testing
