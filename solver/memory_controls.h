#pragma once
// In-memory edit boxes and status panel: the solver's window layer without a
// window, used by the tests and by the command-line front end.

#include "solver/controls.h"

namespace demarre {

class MemoryEditBox final : public EditBox {
public:
    explicit MemoryEditBox(std::string text = {}) : text_(std::move(text)) {}
    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override { text_ = text; }
    TColor Color() const override { return color_; }
    void SetColor(TColor color) override { color_ = color; }

private:
    std::string text_;
    TColor color_ = TColor::clWindow;
};

class MemoryStatusPanel final : public StatusPanel {
public:
    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override { text_ = text; }

private:
    std::string text_;
};

}  // namespace demarre
