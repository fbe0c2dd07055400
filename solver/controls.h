#pragma once
// The small window layer the solver talks through. The solver never sees a
// widget: it reads and writes an edit box's text and colour and the status
// panel's text, nothing more. The Qt window implements these two interfaces
// over real widgets; memory_controls.h implements them in memory for tests
// and for the command line.

#include <string>

namespace demarre {

// The two background colours a field can take.
enum class TColor {
    clWindow,  // the normal background of an edit box
    clSilver,  // RGB 192,192,192: the field failed its range check
};

class EditBox {
public:
    virtual ~EditBox() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual TColor Color() const = 0;
    virtual void SetColor(TColor color) = 0;
};

class StatusPanel {
public:
    virtual ~StatusPanel() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

}  // namespace demarre
