/*
 * Adapts six edit boxes and a status panel to the shared Go sequence. Fields supplies the reading,
 * failing and writing steps that CheckField and RunGo call, while Edit maps a quantity to its box.
 * A full Go and the single checks and tests work on the same s_, so values stored by one call
 * remain for the next.
 */
#include "solver/form1.h"

#include "solver/number_reader.h"

namespace demarre {

// The controls as the Go sequence sees them: a range check leaves the field
// white and the status panel empty when it passes, greys the field and names
// it in the status panel when it fails.
class TForm1::Fields {
public:
    explicit Fields(TForm1& form) : form_(form) {}

    bool HoldsNumber(Quantity field) const {
        bool given = false;
        IsNumber(form_.Edit(field).Text(), given);
        return given;
    }
    // The bounds are in the box's own unit, so a diameter of 75 is tested against 20 to 240 mm,
    // and Store later keeps it as 0.75.
    bool InRange(Quantity field, double& value) const {
        EditBox& edit = form_.Edit(field);
        // Whitened before reading, so a box greyed by an earlier failure recovers once its text
        // passes.
        edit.SetColor(TColor::clWindow);
        bool OK = false;
        ReadInRange(edit.Text(), value, OK, engine::Info(field).classicMin,
                    engine::Info(field).classicMax);
        if (OK) form_.c_.Status.SetText("");
        return OK;
    }
    void Fail(Quantity field) const {
        form_.Edit(field).SetColor(TColor::clSilver);
        form_.c_.Status.SetText(std::string(engine::Info(field).classicMessage));
    }
    void Write(Quantity field, const std::string& text) const { form_.Edit(field).SetText(text); }

private:
    TForm1& form_;
};

void TForm1::FormActivate() { s_ = WorkingState{}; }

// Box numbers don't follow the quantity order: weight is the second quantity but the third box.
EditBox& TForm1::Edit(Quantity field) const {
    switch (field) {
        case Quantity::diameter:
            return c_.Edit1;
        case Quantity::thickness:
            return c_.Edit2;
        case Quantity::weight:
            return c_.Edit3;
        case Quantity::angle:
            return c_.Edit4;
        case Quantity::kfactor:
            return c_.Edit5;
        case Quantity::strike:
            break;
    }
    return c_.Edit6;
}

// On failure s_ keeps the field's previous value.
void TForm1::RangeCheck(Quantity field, bool& OK) {
    Fields fields(*this);
    OK = CheckField(fields, s_, field);
}

void TForm1::CheckDiameter(bool& OK) { RangeCheck(Quantity::diameter, OK); }
void TForm1::CheckWeight(bool& OK) { RangeCheck(Quantity::weight, OK); }
void TForm1::CheckAngle(bool& OK) { RangeCheck(Quantity::angle, OK); }
void TForm1::CheckThickness(bool& OK) { RangeCheck(Quantity::thickness, OK); }
void TForm1::CheckKFactor(bool& OK) { RangeCheck(Quantity::kfactor, OK); }
void TForm1::CheckStrike(bool& OK) { RangeCheck(Quantity::strike, OK); }

// RunGo sets these three flags itself, so Button1Click doesn't depend on these calls.
void TForm1::TestThicknessGiven() {
    s_.ThicknessGiven = Fields(*this).HoldsNumber(Quantity::thickness);
}
void TForm1::TestKFactorGiven() { s_.KFactorGiven = Fields(*this).HoldsNumber(Quantity::kfactor); }
void TForm1::TestStrikeGiven() { s_.StrikeGiven = Fields(*this).HoldsNumber(Quantity::strike); }

GoOutcome TForm1::Button1Click() {
    Fields fields(*this);
    return RunGo(fields, s_);
}

// Only the text changes; the box's colour and s_ stay as they were.
void TForm1::Button2Click() { c_.Edit5.SetText(" "); }
void TForm1::Button3Click() { c_.Edit2.SetText(" "); }
void TForm1::Button4Click() { c_.Edit6.SetText(" "); }

}  // namespace demarre
