#include "classic/go_form.h"

namespace demarre::classic {

GoForm::GoForm()
    : form_({.Edit1 = edits_[engine::Index(Quantity::diameter)],
             .Edit2 = edits_[engine::Index(Quantity::thickness)],
             .Edit3 = edits_[engine::Index(Quantity::weight)],
             .Edit4 = edits_[engine::Index(Quantity::angle)],
             .Edit5 = edits_[engine::Index(Quantity::kfactor)],
             .Edit6 = edits_[engine::Index(Quantity::strike)],
             .Status = status_}) {}

GoAnswer GoForm::Go(const std::array<std::string_view, engine::kQuantityCount>& texts) {
    // Colours and the status text are left as the last Go made them: the
    // sequence sets every one it reads before reading it.
    for (int i = 0; i < engine::kQuantityCount; ++i) edits_[i].Show(texts[i]);
    form_.FormActivate();
    GoAnswer answer{form_.Button1Click(), {}, 0};
    switch (answer.outcome.kind) {
        case GoOutcome::Kind::Solved:
            answer_ = edits_[engine::Index(answer.outcome.field)].Text();
            answer.text = answer_;
            answer.value = SolvedValue(form_.State(), answer.outcome.field);
            break;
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
