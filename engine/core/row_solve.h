#pragma once
// Rows of a table, each solved through the general relation for the one
// quantity it gives no value: what `solve --csv` answers row by row.
//
//   header cells --(RowSolver::FromHeader)--> which cell holds what, in which unit
//   row cells    --(RowSolver::Solve)-->      the solution, or why there is none
//
// Columns are found by name as a fit finds them (FindQuantityColumns); a cell
// holds a number in its column's unit, or a number with a unit of its own
// ("16 in"). A value given for the whole table fills every row without a
// column for it or with an empty cell there. A `k_convention` column (metric
// or imperial, any case; empty for the table's) sets the K convention per row.
// A table with neither an angle column nor an angle for every row is at 0°.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/columns.h"
#include "engine/core/relation.h"

namespace demarre::engine {

struct RowDefaults {
    Settings settings;
    // Values for every row without one of its own.
    std::array<std::optional<Measure>, kQuantityCount> values;
};

class RowSolver {
public:
    // Reads the header. Nothing, with `error` set, when a quantity has two
    // columns, or none of the six has one.
    static std::optional<RowSolver> FromHeader(std::span<const std::string_view> header,
                                               const RowDefaults& defaults, std::string& error);

    // Solves one row. Solution::error says why a row has no answer: a cell
    // that is not a value, not exactly one quantity without a value, or the
    // relation's own outcome.
    Solution Solve(std::span<const std::string_view> cells) const;

    // The quantities a row may leave without a value: those the table gives
    // none for. A row solves one of them, in its answer unit.
    const std::vector<Quantity>& Solvable() const { return solvable_; }
    const QuantityColumns& Columns() const { return columns_; }
    const Settings& TableSettings() const { return defaults_.settings; }

private:
    RowSolver(const RowDefaults& defaults, const QuantityColumns& columns,
              std::optional<std::size_t> kConventionColumn);

    RowDefaults defaults_;
    QuantityColumns columns_;
    std::optional<std::size_t> kConventionColumn_;
    std::vector<Quantity> solvable_;
    // One solver per K convention and unknown, made once.
    std::array<std::vector<PointSolver>, 2> solvers_;
};

}  // namespace demarre::engine
