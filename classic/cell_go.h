#pragma once
// The window's Go sequence on the six cells of a batch row, each cell read at
// most once and never copied.
//
// TForm1::Button1Click reads a field through a copy of its text, and reads
// thickness, K factor and strike twice (whether each holds a number, then its
// value in range): over a million rows that was a quarter of the batch's
// time. This is the same sequence, step for step, on the same number reader,
// range table, formulas and result format; only the reading is shared between
// the steps. The agreement tests hold it to the form.

#include <array>
#include <string>
#include <string_view>

#include "classic/go_form.h"

namespace demarre::classic {

class CellGo {
public:
    // As GoForm::Go: the answer a freshly opened window gives to `texts` (in
    // the order of Field). Its text is valid until the next Go.
    GoAnswer Go(const std::array<std::string_view, 6>& texts);

private:
    std::string answer_;
};

}  // namespace demarre::classic
