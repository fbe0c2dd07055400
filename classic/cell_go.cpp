#include "classic/cell_go.h"

#include <optional>

#include "solver/go_sequence.h"
#include "solver/number_reader.h"

namespace demarre::classic {
namespace {

// A field's text, read as a number the first time a step needs it. Nothing
// is cleared up front: Show sets the state, and the value is written before
// it is read.
class Cell {
public:
    void Show(std::string_view text) {
        text_ = text;
        state_ = State::Unread;
    }

    // As IsNumber: not empty, and a number.
    bool HoldsNumber() { return !text_.empty() && Read(); }

    // As ReadInRange with the field's range: the empty text passes as 0 when
    // the range admits 0; otherwise the value rounded to double must lie in it.
    bool InRange(Quantity field, double& value) {
        const double min = engine::Info(field).classicMin;
        const double max = engine::Info(field).classicMax;
        value = 0;
        if (text_.empty()) return !(min > 0);
        if (!Read()) return false;
        const double rounded = static_cast<double>(number_);
        if (rounded < min || rounded > max) return false;
        value = rounded;
        return true;
    }

private:
    enum class State : unsigned char { Unread, Number, NotNumber };

    bool Read() {
        if (state_ == State::Unread) {
            const std::optional<long double> read = ReadNumber(text_);
            state_ = read ? State::Number : State::NotNumber;
            if (read) number_ = *read;
        }
        return state_ == State::Number;
    }

    std::string_view text_;
    State state_;
    long double number_;
};

// A row's six cells as the Go sequence's fields: a failed check is only
// reported, and the solved field's text is kept for the answer.
class Cells {
public:
    Cells(const std::array<std::string_view, engine::kQuantityCount>& texts, std::string& answer)
        : answer_(answer) {
        for (int i = 0; i < engine::kQuantityCount; ++i) cells_[i].Show(texts[i]);
    }
    bool HoldsNumber(Quantity field) { return cells_[engine::Index(field)].HoldsNumber(); }
    bool InRange(Quantity field, double& value) {
        return cells_[engine::Index(field)].InRange(field, value);
    }
    void Fail(Quantity) {}
    void Write(Quantity, std::string text) { answer_ = std::move(text); }

private:
    std::array<Cell, engine::kQuantityCount> cells_;
    std::string& answer_;
};

}  // namespace

GoAnswer CellGo::Go(const std::array<std::string_view, engine::kQuantityCount>& texts) {
    using Kind = GoOutcome::Kind;
    Cells cells(texts, answer_);
    WorkingState s;  // as the window's first activation leaves it
    const GoOutcome outcome = RunGo(cells, s);
    switch (outcome.kind) {
        case Kind::Solved:
            return {outcome, answer_, SolvedValue(s, outcome.field)};
        case Kind::CheckFailed:
            return {outcome, engine::Info(outcome.field).classicMessage, 0};
        case Kind::GateStop:
            break;
    }
    return {outcome, kGateMessage, 0};
}

}  // namespace demarre::classic
