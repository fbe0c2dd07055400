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
#include "solver/go_sequence.h"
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

// The six fields are the six quantities of the table (quantity/), in its
// order: each one's range, status message, label and answer decimals are read
// from there.
using engine::Quantity;

class TForm1 {
public:
    explicit TForm1(FormControls controls) : c_(controls) {}

    // Event handlers.
    void FormActivate();       // first activation: reset the working state
    GoOutcome Button1Click();  // "Go"
    void Button2Click();       // "Clear" beside the K factor
    void Button3Click();       // "Clear" beside the thickness
    void Button4Click();       // "Clear" beside the strike velocity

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
    class Fields;  // the Go sequence's view of the controls

    EditBox& Edit(Quantity field) const;
    void RangeCheck(Quantity field, bool& OK);

    FormControls c_;
    WorkingState s_;
};

}  // namespace demarre
