#include "engine/io/csv_writer.h"

namespace demarre::engine {

bool CsvCellNeedsQuotes(std::string_view cell) {
    return cell.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace demarre::engine
