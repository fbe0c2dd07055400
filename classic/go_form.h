#pragma once
// One "Go" of the calculator on six field texts, without a window: the very
// same TForm1::Button1Click on in-memory fields, with its outcome put into
// words for a front end that has no fields to show it in.

#include <array>
#include <string>
#include <string_view>

#include "solver/form1.h"
#include "solver/memory_controls.h"

namespace demarre::classic {

// The quantities in the order of the fields, as the options and the CSV
// columns name them: the names of the quantity table.
inline constexpr std::array<std::string_view, engine::kQuantityCount> kFieldNames = [] {
    std::array<std::string_view, engine::kQuantityCount> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = engine::kQuantities[i].name;
    return names;
}();

inline std::string_view FieldName(Quantity field) { return engine::Info(field).name; }

// The window stays silent when the Go sequence stops at its gate; a script
// needs to be told.
inline constexpr std::string_view kGateMessage =
    "Leave exactly one of thickness, K factor and strike velocity blank";

struct GoAnswer {
    GoOutcome outcome;
    // Solved: the solved field's text, padding kept. CheckFailed: the status
    // text. GateStop: kGateMessage. Valid until the next Go.
    std::string_view text;
    // Solved: the solved working variable, the thickness in millimetres (the
    // unit the field shows it in).
    double value = 0;
};

// The answer's value: the solved working variable in its field's unit.
inline double SolvedValue(const WorkingState& s, Quantity field) {
    switch (field) {
        case Quantity::strike:
            return s.Strike;
        case Quantity::kfactor:
            return s.KFactor;
        default:
            return static_cast<double>(
                ThicknessMillimetres(s));  // what the text was formatted from
    }
}

// `text` without the blanks the formatter pads it with on the left.
inline std::string_view TrimPadding(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// An edit box whose text is a view of text held elsewhere (a CSV cell, an
// argument) until the Go sequence writes a result into it: a row's six cells
// reach the form without being copied first.
class ViewEditBox final : public EditBox {
public:
    void Show(std::string_view text) {
        view_ = text;
        written_ = false;
    }
    std::string Text() const override { return written_ ? text_ : std::string(view_); }
    void SetText(const std::string& text) override {
        text_ = text;
        written_ = true;
    }
    TColor Color() const override { return color_; }
    void SetColor(TColor color) override { color_ = color; }

private:
    std::string_view view_;
    std::string text_;
    bool written_ = false;
    TColor color_ = TColor::clWindow;
};

class GoForm {
public:
    GoForm();
    GoForm(const GoForm&) = delete;
    GoForm& operator=(const GoForm&) = delete;

    // Fills the six fields with `texts` (in the order of the quantities) as if typed,
    // resets the working state as a freshly opened window would, and presses
    // Go. The texts must stay valid until the answer has been used.
    GoAnswer Go(const std::array<std::string_view, engine::kQuantityCount>& texts);

    // What the window would show after the last Go: a field's text and the
    // status bar's.
    std::string Text(Quantity field) const { return edits_[engine::Index(field)].Text(); }
    std::string StatusText() const { return status_.Text(); }

private:
    std::array<ViewEditBox, engine::kQuantityCount> edits_;
    MemoryStatusPanel status_;
    TForm1 form_;
    std::string answer_;
};

}  // namespace demarre::classic
