#pragma once
// The rows of the small table files the range work reads (drag tables,
// published range tables): CSV in which blank lines and lines whose first
// cell starts with '#' (a source, a note) are passed over.

#include <string>

#include "engine/io/csv_reader.h"

namespace demarre::engine::ballistics {

enum class TableRow { data, end, error };

// Moves `reader` to the next row that holds data. On error, `error` says
// what is wrong and where, for the file called `name`.
TableRow NextTableRow(CsvReader& reader, const std::string& name, std::string& error);

}  // namespace demarre::engine::ballistics
