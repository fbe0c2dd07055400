#pragma once
// The Go sequence, written once for everything that presses Go: the window's
// form (TForm1::Button1Click) and the batch's cells (classic/cell_go.h).
//
//   diameter, weight, angle checked --> the gate on thickness, K factor and
//   strike --> the two given ones checked --> the blank one solved, written
//
// It runs over a small fields interface, which each caller supplies:
//
//   bool HoldsNumber(Quantity)              the given-test: not blank, a number
//   bool InRange(Quantity, double& value)   the range check's reading; value
//                                           is what passed
//   void Fail(Quantity)                     show that the check failed
//   void Write(Quantity, std::string text)  show the solved field's text
//
// The window's form greys a failed field and names it in the status bar; the
// batch's cells only report it.

#include <string>

#include "quantity/quantities.h"
#include "solver/formulas.h"
#include "solver/result_format.h"
#include "solver/working_state.h"

namespace demarre {

// How one Go ended, for front ends that must report it in words (the window
// itself needs none of it: its fields and status panel already show it).
struct GoOutcome {
    enum class Kind {
        Solved,       // `field` was blank and now holds the result
        CheckFailed,  // `field` failed its range check
        GateStop,     // not exactly one of thickness, K factor, strike blank
    };
    Kind kind;
    engine::Quantity field;  // meaningless for GateStop
};

// The thickness as its field shows it: millimetres, scaled in extended
// precision (the product rounded to double can print differently near a tie).
inline long double ThicknessMillimetres(const WorkingState& s) {
    return static_cast<long double>(s.Thickness) * 100;
}

// Where a passed range check puts its value: lengths in decimetres, as the
// formulas take them.
inline void Store(WorkingState& s, engine::Quantity field, double value) {
    using engine::Quantity;
    switch (field) {
        case Quantity::diameter:
            s.Diameter = value / 100;
            break;
        case Quantity::weight:
            s.Weight = value;
            break;
        case Quantity::angle:
            s.Angle = value;
            break;
        case Quantity::thickness:
            s.Thickness = value / 100;
            break;
        case Quantity::kfactor:
            s.KFactor = value;
            break;
        case Quantity::strike:
            s.Strike = value;
            break;
    }
}

// One range check: stores the value when it passes, shows the failure when
// it does not.
template <class Fields>
bool CheckField(Fields& fields, WorkingState& s, engine::Quantity field) {
    double value = 0;
    if (!fields.InRange(field, value)) {
        fields.Fail(field);
        return false;
    }
    Store(s, field, value);
    return true;
}

template <class Fields>
GoOutcome RunGo(Fields& fields, WorkingState& s) {
    using Kind = GoOutcome::Kind;
    using engine::Quantity;
    const auto passes = [&](Quantity field) { return CheckField(fields, s, field); };
    const auto write = [&](Quantity field, long double shown) {
        fields.Write(field, FormatResult(shown, engine::Info(field).classicDecimals));
        return GoOutcome{Kind::Solved, field};
    };

    for (const Quantity field : {Quantity::diameter, Quantity::weight, Quantity::angle})
        if (!passes(field)) return {Kind::CheckFailed, field};

    s.ThicknessGiven = fields.HoldsNumber(Quantity::thickness);
    s.KFactorGiven = fields.HoldsNumber(Quantity::kfactor);
    s.StrikeGiven = fields.HoldsNumber(Quantity::strike);
    // Go on only when exactly two of the three hold a number, or none does
    // (then the thickness check below reports the first blank).
    if ((s.ThicknessGiven == s.KFactorGiven) == s.StrikeGiven)
        return {Kind::GateStop, Quantity::strike};

    if (!s.StrikeGiven) {
        for (const Quantity field : {Quantity::thickness, Quantity::kfactor})
            if (!passes(field)) return {Kind::CheckFailed, field};
        s.Strike = SolveStrike(s);
        return write(Quantity::strike, s.Strike);
    }
    if (!s.KFactorGiven) {
        for (const Quantity field : {Quantity::thickness, Quantity::strike})
            if (!passes(field)) return {Kind::CheckFailed, field};
        s.KFactor = SolveKFactor(s);
        return write(Quantity::kfactor, s.KFactor);
    }
    // Only the thickness is left blank.
    for (const Quantity field : {Quantity::kfactor, Quantity::strike})
        if (!passes(field)) return {Kind::CheckFailed, field};
    s.Thickness = SolveThickness(s);
    return write(Quantity::thickness, ThicknessMillimetres(s));
}

}  // namespace demarre
