#pragma once
// Writing CSV cells by RFC 4180: a cell is quoted exactly when it holds a
// comma, a double quote, a CR or an LF, and a quote inside is doubled.

#include <string_view>

#include "cli/streams.h"

namespace demarre::cli {

bool CsvCellNeedsQuotes(std::string_view cell);

// Appends `cell`, quoted when it needs to be or when `quote` says so (no
// delimiter).
void AppendCsvCell(OutputBuffer& out, std::string_view cell, bool quote = false);

}  // namespace demarre::cli
