#include "engine/ballistics/table_rows.h"

#include "engine/core/columns.h"

namespace demarre::engine::ballistics {

TableRow NextTableRow(CsvReader& reader, const std::string& name, std::string& error) {
    for (;;) {
        const CsvReader::Result result = reader.Next();
        if (result == CsvReader::Result::End) return TableRow::end;
        if (result == CsvReader::Result::Error) {
            error = reader.Line() > 0 ? name + ": line " + std::to_string(reader.Line()) + ": " +
                                            reader.ErrorText()
                                      : name + ": " + reader.ErrorText();
            return TableRow::error;
        }
        const auto& cells = reader.Cells();
        const bool comment = !cells.empty() && TrimBlanks(cells[0]).starts_with('#');
        const bool blank = cells.size() == 1 && TrimBlanks(cells[0]).empty();
        if (!comment && !blank) return TableRow::data;
    }
}

}  // namespace demarre::engine::ballistics
