#include "engine/io/csv_writer.h"

#include <algorithm>

namespace demarre::engine {

bool CsvCellNeedsQuotes(std::string_view cell) {
    // One pass over the cell: find_first_of with a set of four searches the
    // set once per byte of the cell, a call each, and every output row has
    // cells to check.
    return std::any_of(cell.begin(), cell.end(),
                       [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

}  // namespace demarre::engine
