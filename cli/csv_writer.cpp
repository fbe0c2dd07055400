#include "cli/csv_writer.h"

namespace demarre::cli {

bool CsvCellNeedsQuotes(std::string_view cell) {
    for (const char ch : cell)
        if (ch == ',' || ch == '"' || ch == '\r' || ch == '\n') return true;
    return false;
}

void AppendCsvCell(OutputBuffer& out, std::string_view cell, bool quote) {
    if (!quote && !CsvCellNeedsQuotes(cell)) {
        out.Append(cell);
        return;
    }
    out.Append('"');
    for (std::size_t quote; (quote = cell.find('"')) != std::string_view::npos;) {
        out.Append(cell.substr(0, quote + 1));
        out.Append('"');
        cell.remove_prefix(quote + 1);
    }
    out.Append(cell);
    out.Append('"');
}

}  // namespace demarre::cli
