#pragma once
// CSV columns named for the quantities, as every reader of tables finds them
// (fit, solve --csv): by name in any case, blanks around ignored, each bare
// or with a unit suffix ("diameter_in", "Strike_ft_s", the suffixes of
// UnitByColumnSuffix). A bare name takes the default unit of the unit system.
// The K factor has no unit: its column is "kfactor".

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/units.h"
#include "quantity/quantities.h"

namespace demarre::engine {

struct ColumnName {
    Quantity quantity;
    Unit unit;
};

// The quantity and unit a header cell names, or nothing.
std::optional<ColumnName> ReadColumnName(std::string_view cell, UnitSystem units);

// The name of the column holding `quantity` in `unit`: "thickness_in", "kfactor".
std::string ColumnNameOf(Quantity quantity, Unit unit);

// "strike, strike_m_s, strike_ft_s": every name a column of `quantity` may take.
std::string ColumnNamesFor(Quantity quantity);

struct QuantityColumn {
    std::size_t cell;  // its place in the header
    Unit unit;
};
using QuantityColumns = std::array<std::optional<QuantityColumn>, kQuantityCount>;

// Finds each quantity's column in `header`. Nothing, with `error` set, when a
// quantity has two columns.
std::optional<QuantityColumns> FindQuantityColumns(std::span<const std::string_view> header,
                                                   UnitSystem units, std::string& error);

// `text` without the blanks (spaces, tabs) around it. Inline: every cell of
// a table passes through it.
inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// `text` with its ASCII capitals made small (names are matched in any case).
std::string LowerAscii(std::string_view text);

}  // namespace demarre::engine
