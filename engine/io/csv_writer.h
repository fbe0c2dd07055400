#pragma once
// Writing CSV cells by RFC 4180: a cell is quoted exactly when it holds a
// comma, a double quote, a CR or an LF, and a quote inside is doubled. The
// one writer of every CSV the programs make.

#include <string>
#include <string_view>

namespace demarre::engine {

bool CsvCellNeedsQuotes(std::string_view cell);

// Appends `cell` to `out`, quoted when it needs to be or when `quote` says so
// (no delimiter). `out` is a std::string or any text sink with the same
// append(std::string_view).
template <class Text>
void AppendCsvCell(Text& out, std::string_view cell, bool quote = false) {
    if (!quote && !CsvCellNeedsQuotes(cell)) {
        out.append(cell);
        return;
    }
    out.append(std::string_view("\""));
    for (std::size_t at; (at = cell.find('"')) != std::string_view::npos;) {
        out.append(cell.substr(0, at + 1));
        out.append(std::string_view("\""));
        cell.remove_prefix(at + 1);
    }
    out.append(cell);
    out.append(std::string_view("\""));
}

// `cell` as it is written in CSV.
inline std::string CsvCell(std::string_view cell) {
    std::string text;
    AppendCsvCell(text, cell);
    return text;
}

}  // namespace demarre::engine
