#include "classic/go_form.h"

namespace demarre::classic {
namespace {

constexpr int Index(Field field) { return static_cast<int>(field); }

}  // namespace

GoForm::GoForm()
    : form_({.Edit1 = edits_[Index(Field::Diameter)],
             .Edit2 = edits_[Index(Field::Thickness)],
             .Edit3 = edits_[Index(Field::Weight)],
             .Edit4 = edits_[Index(Field::Angle)],
             .Edit5 = edits_[Index(Field::KFactor)],
             .Edit6 = edits_[Index(Field::Strike)],
             .Status = status_}) {}

GoAnswer GoForm::Go(const std::array<std::string_view, 6>& texts) {
    // Colours and the status text are left as the last Go made them: the
    // sequence sets every one it reads before reading it.
    for (int i = 0; i < 6; ++i) edits_[i].Show(texts[i]);
    form_.FormActivate();
    GoAnswer answer{form_.Button1Click(), {}, 0};
    switch (answer.outcome.kind) {
        case GoOutcome::Kind::Solved: {
            answer_ = edits_[Index(answer.outcome.field)].Text();
            const WorkingState& s = form_.State();
            switch (answer.outcome.field) {
                case Field::Strike:
                    answer.value = s.Strike;
                    break;
                case Field::KFactor:
                    answer.value = s.KFactor;
                    break;
                default:
                    // The value the field's text was formatted from.
                    answer.value = static_cast<double>(ThicknessMillimetres(s));
            }
            answer.text = answer_;
            break;
        }
        case GoOutcome::Kind::CheckFailed:
            answer_ = status_.Text();
            answer.text = answer_;
            break;
        case GoOutcome::Kind::GateStop:
            answer.text = kGateMessage;
            break;
    }
    return answer;
}

}  // namespace demarre::classic
