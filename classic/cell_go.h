#pragma once
// The window's Go sequence (solver/go_sequence.h) on the six cells of a batch
// row, each cell read at most once and never copied.
//
// The window's form reads a field through a copy of its text, and reads
// thickness, K factor and strike twice (whether each holds a number, then its
// value in range): over a million rows that was a quarter of the batch's
// time. Here the sequence runs on cells that remember what they read; the
// number reader, range table, formulas and result format are the same. The
// agreement tests hold it to the form.

#include <array>
#include <string>
#include <string_view>

#include "classic/go_form.h"

namespace demarre::classic {

class CellGo {
public:
    // As GoForm::Go: the answer a freshly opened window gives to `texts` (in
    // the order of the quantities). Its text is valid until the next Go.
    GoAnswer Go(const std::array<std::string_view, engine::kQuantityCount>& texts);

private:
    std::string answer_;
};

}  // namespace demarre::classic
