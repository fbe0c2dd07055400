/*
 * Matches CSV header cells to quantities and units, and builds such names in return.
 * FindQuantityColumns hands each cell to ReadColumnName, which trims it, compares it with the
 * quantity names and resolves a unit suffix if there is one. ColumnNamesFor builds its list with
 * ColumnNameOf and checks the suffixes against the same lookup the reader uses, so the two stay in
 * step.
 */
#include "engine/core/columns.h"

namespace demarre::engine {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view lower) {
    // Only `a` is folded, so `lower` must already be in small letters or nothing matches.
    if (a.size() != lower.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ch = a[i];
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (ch != lower[i]) return false;
    }
    return true;
}

}  // namespace

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

std::optional<ColumnName> ReadColumnName(std::string_view cell, UnitSystem units) {
    cell = TrimBlanks(cell);
    for (const QuantityInfo& info : kQuantities) {
        if (cell.size() < info.name.size() ||
            !SameIgnoringCase(cell.substr(0, info.name.size()), info.name))
            continue;
        if (cell.size() == info.name.size())
            return ColumnName{info.quantity, DefaultUnit(info.kind, units)};
        // "strikes" stops here: after a quantity's name only an underscore may follow.
        if (cell[info.name.size()] != '_') continue;
        std::string suffix(cell.substr(info.name.size() + 1));
        for (char& ch : suffix)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        const std::optional<Unit> unit = UnitByColumnSuffix(suffix);
        // The suffix must be a unit of the quantity's own kind: "diameter_ft_s" names a speed and
        // is no column.
        if (unit && Info(*unit).kind == info.kind) return ColumnName{info.quantity, *unit};
    }
    return std::nullopt;
}

std::string ColumnNameOf(Quantity quantity, Unit unit) {
    std::string name(Info(quantity).name);
    if (unit != Unit::none) name.append("_").append(Info(unit).columnSuffix);
    return name;
}

std::string ColumnNamesFor(Quantity quantity) {
    const QuantityInfo& info = Info(quantity);
    std::string names(info.name);
    for (int u = 0; u < kUnitCount; ++u) {
        const UnitInfo& unit = Info(static_cast<Unit>(u));
        // The round trip drops a unit whose suffix does not read back as that same unit.
        if (unit.kind == info.kind && UnitByColumnSuffix(unit.columnSuffix) == unit.unit)
            names += ", " + ColumnNameOf(quantity, unit.unit);
    }
    return names;
}

std::optional<QuantityColumns> FindQuantityColumns(std::span<const std::string_view> header,
                                                   UnitSystem units, std::string& error) {
    QuantityColumns columns;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::optional<ColumnName> name = ReadColumnName(header[i], units);
        if (!name) continue;
        std::optional<QuantityColumn>& column = columns[Index(name->quantity)];
        // A second column is refused even in another unit: "strike_m_s" beside "strike_ft_s"
        // leaves open which one counts.
        if (column) {
            error = "two " + std::string(Info(name->quantity).name) + " columns: '" +
                    std::string(header[column->cell]) + "' and '" + std::string(header[i]) + "'";
            return std::nullopt;
        }
        column = QuantityColumn{i, name->unit};
    }
    return columns;
}

}  // namespace demarre::engine
