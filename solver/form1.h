#pragma once
// The calculator's behaviour behind its window:
//
//   field texts --(number reader, range checks)--> WorkingState
//     --(formula)--> result --(result format)--> the blank field
//
// TForm1 holds the working state and the handlers the window's events call.
// It reaches the window only through the EditBox/StatusPanel layer, so the
// same object drives the Qt window, the command line and the tests.

#include "quantity/quantities.h"
#include "solver/controls.h"
#include "solver/working_state.h"

namespace demarre {

// The six edit boxes and the status panel, named as on the window.
struct FormControls {
    EditBox& Edit1;  // diameter (mm)
    EditBox& Edit2;  // thickness (mm)
    EditBox& Edit3;  // weight (kg)
    EditBox& Edit4;  // angle (degrees)
    EditBox& Edit5;  // K factor
    EditBox& Edit6;  // strike velocity (m/s)
    StatusPanel& Status;
};

enum class Field { Diameter, Weight, Angle, Thickness, KFactor, Strike };

// How one Go ended, for front ends that must report it in words (the window
// itself needs none of it: its fields and status panel already show it).
struct GoOutcome {
    enum class Kind {
        Solved,       // `field` was blank and now holds the result
        CheckFailed,  // `field` failed its range check: silver, message shown
        GateStop,     // not exactly one of thickness, K factor, strike blank
    };
    Kind kind;
    Field field;  // meaningless for GateStop
};

// The thickness as its field shows it: millimetres, scaled in extended
// precision (the product rounded to double can print differently near a tie).
inline long double ThicknessMillimetres(const WorkingState& s) {
    return static_cast<long double>(s.Thickness) * 100;
}

// The quantities in the order of the engine's table, which holds each one's
// name, range and message for every front end.
static_assert(static_cast<int>(Field::Diameter) == engine::Index(engine::Quantity::diameter) &&
              static_cast<int>(Field::Weight) == engine::Index(engine::Quantity::weight) &&
              static_cast<int>(Field::Angle) == engine::Index(engine::Quantity::angle) &&
              static_cast<int>(Field::Thickness) == engine::Index(engine::Quantity::thickness) &&
              static_cast<int>(Field::KFactor) == engine::Index(engine::Quantity::kfactor) &&
              static_cast<int>(Field::Strike) == engine::Index(engine::Quantity::strike));

inline constexpr const engine::QuantityInfo& Facts(Field field) {
    return engine::kQuantities[static_cast<int>(field)];
}

// Status texts of the failed range checks.
inline constexpr const char* kDiameterError = Facts(Field::Diameter).classicMessage.data();
inline constexpr const char* kWeightError = Facts(Field::Weight).classicMessage.data();
inline constexpr const char* kAngleError = Facts(Field::Angle).classicMessage.data();
inline constexpr const char* kThicknessError = Facts(Field::Thickness).classicMessage.data();
inline constexpr const char* kKFactorError = Facts(Field::KFactor).classicMessage.data();
inline constexpr const char* kStrikeError = Facts(Field::Strike).classicMessage.data();

class TForm1 {
public:
    explicit TForm1(FormControls controls) : c_(controls) {}

    // Event handlers.
    void FormActivate();      // first activation: reset the working state
    GoOutcome Button1Click(); // "Go"
    void Button2Click();      // "Clear" beside the K factor
    void Button3Click();      // "Clear" beside the thickness
    void Button4Click();      // "Clear" beside the strike velocity

    // Range checks: OK tells whether the field passed. A failure greys the
    // field and names it in the status panel; a pass stores the value and
    // empties the status panel.
    void CheckDiameter(bool& OK);
    void CheckWeight(bool& OK);
    void CheckAngle(bool& OK);
    void CheckThickness(bool& OK);
    void CheckKFactor(bool& OK);
    void CheckStrike(bool& OK);

    // Given-tests: does the field hold a number at all (no range applied)?
    void TestThicknessGiven();
    void TestKFactorGiven();
    void TestStrikeGiven();

    WorkingState& State() { return s_; }
    const WorkingState& State() const { return s_; }

private:
    void RangeCheck(EditBox& edit, double min, double max, double WorkingState::*target,
                    bool millimetres, const char* message, bool& OK);

    FormControls c_;
    WorkingState s_;
};

}  // namespace demarre
