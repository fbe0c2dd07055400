#include "solver/form1.h"

#include "solver/formulas.h"
#include "solver/number_reader.h"
#include "solver/result_format.h"

namespace demarre {

void TForm1::FormActivate() { s_ = WorkingState{}; }

void TForm1::RangeCheck(EditBox& edit, double min, double max, double WorkingState::*target,
                        bool millimetres, const char* message, bool& OK) {
    edit.SetColor(TColor::clWindow);
    double value = 0;
    ReadInRange(edit.Text(), value, OK, min, max);
    if (OK) {
        s_.*target = millimetres ? value / 100 : value;
        c_.Status.SetText("");
    } else {
        edit.SetColor(TColor::clSilver);
        c_.Status.SetText(message);
    }
}

namespace {
constexpr double Min(Field field) { return Facts(field).classicMin; }
constexpr double Max(Field field) { return Facts(field).classicMax; }
}  // namespace

void TForm1::CheckDiameter(bool& OK) {
    RangeCheck(c_.Edit1, Min(Field::Diameter), Max(Field::Diameter), &WorkingState::Diameter, true,
               kDiameterError, OK);
}
void TForm1::CheckWeight(bool& OK) {
    RangeCheck(c_.Edit3, Min(Field::Weight), Max(Field::Weight), &WorkingState::Weight, false,
               kWeightError, OK);
}
void TForm1::CheckAngle(bool& OK) {
    RangeCheck(c_.Edit4, Min(Field::Angle), Max(Field::Angle), &WorkingState::Angle, false,
               kAngleError, OK);
}
void TForm1::CheckThickness(bool& OK) {
    RangeCheck(c_.Edit2, Min(Field::Thickness), Max(Field::Thickness), &WorkingState::Thickness,
               true, kThicknessError, OK);
}
void TForm1::CheckKFactor(bool& OK) {
    RangeCheck(c_.Edit5, Min(Field::KFactor), Max(Field::KFactor), &WorkingState::KFactor, false,
               kKFactorError, OK);
}
void TForm1::CheckStrike(bool& OK) {
    RangeCheck(c_.Edit6, Min(Field::Strike), Max(Field::Strike), &WorkingState::Strike, false,
               kStrikeError, OK);
}

void TForm1::TestThicknessGiven() { IsNumber(c_.Edit2.Text(), s_.ThicknessGiven); }
void TForm1::TestKFactorGiven() { IsNumber(c_.Edit5.Text(), s_.KFactorGiven); }
void TForm1::TestStrikeGiven() { IsNumber(c_.Edit6.Text(), s_.StrikeGiven); }

GoOutcome TForm1::Button1Click() {
    using Kind = GoOutcome::Kind;
    bool OK = false;
    CheckDiameter(OK);
    if (!OK) return {Kind::CheckFailed, Field::Diameter};
    CheckWeight(OK);
    if (!OK) return {Kind::CheckFailed, Field::Weight};
    CheckAngle(OK);
    if (!OK) return {Kind::CheckFailed, Field::Angle};

    TestThicknessGiven();
    TestKFactorGiven();
    TestStrikeGiven();
    // Go on only when exactly two of the three hold a number, or none does
    // (then the thickness check below reports the first blank).
    if ((s_.ThicknessGiven == s_.KFactorGiven) == s_.StrikeGiven) return {Kind::GateStop, Field::Strike};

    if (!s_.StrikeGiven) {
        CheckThickness(OK);
        if (!OK) return {Kind::CheckFailed, Field::Thickness};
        CheckKFactor(OK);
        if (!OK) return {Kind::CheckFailed, Field::KFactor};
        s_.Strike = SolveStrike(s_);
        c_.Edit6.SetText(FormatResult(s_.Strike, Facts(Field::Strike).classicDecimals));
        return {Kind::Solved, Field::Strike};
    }
    if (!s_.KFactorGiven) {
        CheckThickness(OK);
        if (!OK) return {Kind::CheckFailed, Field::Thickness};
        CheckStrike(OK);
        if (!OK) return {Kind::CheckFailed, Field::Strike};
        s_.KFactor = SolveKFactor(s_);
        c_.Edit5.SetText(FormatResult(s_.KFactor, Facts(Field::KFactor).classicDecimals));
        return {Kind::Solved, Field::KFactor};
    }
    // Only the thickness is left blank.
    CheckKFactor(OK);
    if (!OK) return {Kind::CheckFailed, Field::KFactor};
    CheckStrike(OK);
    if (!OK) return {Kind::CheckFailed, Field::Strike};
    s_.Thickness = SolveThickness(s_);
    c_.Edit2.SetText(FormatResult(ThicknessMillimetres(s_), Facts(Field::Thickness).classicDecimals));
    return {Kind::Solved, Field::Thickness};
}

void TForm1::Button2Click() { c_.Edit5.SetText(" "); }
void TForm1::Button3Click() { c_.Edit2.SetText(" "); }
void TForm1::Button4Click() { c_.Edit6.SetText(" "); }

}  // namespace demarre
