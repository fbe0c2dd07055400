#include "classic/cell_go.h"

#include <optional>

#include "solver/formulas.h"
#include "solver/number_reader.h"
#include "solver/result_format.h"
#include "solver/working_state.h"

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
    bool InRange(Field field, double& value) {
        const double min = Facts(field).classicMin;
        const double max = Facts(field).classicMax;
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

constexpr int Index(Field field) { return static_cast<int>(field); }

}  // namespace

GoAnswer CellGo::Go(const std::array<std::string_view, 6>& texts) {
    using Kind = GoOutcome::Kind;
    std::array<Cell, 6> cells;
    for (int i = 0; i < 6; ++i) cells[i].Show(texts[i]);
    WorkingState s;  // as the window's first activation leaves it

    // A range check: stores the value (lengths in decimetres) when it passes.
    const auto passes = [&](Field field, double WorkingState::*target, bool millimetres) {
        double value = 0;
        if (!cells[Index(field)].InRange(field, value)) return false;
        s.*target = millimetres ? value / 100 : value;
        return true;
    };
    const auto failed = [](Field field) {
        return GoAnswer{{Kind::CheckFailed, field}, Facts(field).classicMessage, 0};
    };
    // The solved field shows `shown` as the window does; `value` is what the
    // answer reports.
    const auto solved = [this](Field field, long double shown, double value) {
        answer_ = FormatResult(shown, Facts(field).classicDecimals);
        return GoAnswer{{Kind::Solved, field}, answer_, value};
    };

    if (!passes(Field::Diameter, &WorkingState::Diameter, true)) return failed(Field::Diameter);
    if (!passes(Field::Weight, &WorkingState::Weight, false)) return failed(Field::Weight);
    if (!passes(Field::Angle, &WorkingState::Angle, false)) return failed(Field::Angle);

    s.ThicknessGiven = cells[Index(Field::Thickness)].HoldsNumber();
    s.KFactorGiven = cells[Index(Field::KFactor)].HoldsNumber();
    s.StrikeGiven = cells[Index(Field::Strike)].HoldsNumber();
    if ((s.ThicknessGiven == s.KFactorGiven) == s.StrikeGiven)
        return {{Kind::GateStop, Field::Strike}, kGateMessage, 0};

    if (!s.StrikeGiven) {
        if (!passes(Field::Thickness, &WorkingState::Thickness, true))
            return failed(Field::Thickness);
        if (!passes(Field::KFactor, &WorkingState::KFactor, false)) return failed(Field::KFactor);
        s.Strike = SolveStrike(s);
        return solved(Field::Strike, s.Strike, s.Strike);
    }
    if (!s.KFactorGiven) {
        if (!passes(Field::Thickness, &WorkingState::Thickness, true))
            return failed(Field::Thickness);
        if (!passes(Field::Strike, &WorkingState::Strike, false)) return failed(Field::Strike);
        s.KFactor = SolveKFactor(s);
        return solved(Field::KFactor, s.KFactor, s.KFactor);
    }
    if (!passes(Field::KFactor, &WorkingState::KFactor, false)) return failed(Field::KFactor);
    if (!passes(Field::Strike, &WorkingState::Strike, false)) return failed(Field::Strike);
    s.Thickness = SolveThickness(s);
    const long double millimetres = ThicknessMillimetres(s);
    return solved(Field::Thickness, millimetres, static_cast<double>(millimetres));
}

}  // namespace demarre::classic
