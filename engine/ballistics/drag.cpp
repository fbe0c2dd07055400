#include "engine/ballistics/drag.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

#include "engine/ballistics/table_rows.h"
#include "engine/core/columns.h"
#include "engine/core/units.h"
#include "engine/io/csv_reader.h"

namespace demarre::engine::ballistics {

// The text of data/drag/*.csv, put in at build time.
extern const std::string_view kEmbeddedDragText;

namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;

// Reads the records of a drag CSV. `nameColumn` (when found in the header)
// says which table each row belongs to: one table per name, in order of first
// appearance. Without it every row is one table.
std::string ReadTables(ByteSource& source, const std::string& name,
                       std::vector<DragTable>& tables) {
    CsvReader reader(source);
    std::optional<std::size_t> machCell, valueCell, nameCell;
    double valueScale = 1;  // KD → Cd
    bool header = true;
    std::map<std::string, std::size_t, std::less<>> byName;
    for (std::string error;;) {
        const TableRow row = NextTableRow(reader, name, error);
        if (row == TableRow::end) break;
        if (row == TableRow::error) return error;
        const std::string where = name + ": line " + std::to_string(reader.Line()) + ": ";
        const auto& cells = reader.Cells();
        if (header) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const std::string cell = LowerAscii(TrimBlanks(cells[i]));
                std::optional<std::size_t>* slot = nullptr;
                if (cell == "mach") slot = &machCell;
                if (cell == "cd" || cell == "kd") slot = &valueCell;
                if (cell == "table" || cell == "function") slot = &nameCell;
                if (!slot) continue;
                if (*slot) return where + "two columns for '" + cell + "'";
                *slot = i;
                if (cell == "kd") valueScale = 8 / kPi;
            }
            if (!machCell) return where + "no mach column";
            if (!valueCell) return where + "no cd column (cd, or kd = (pi/8)·cd)";
            header = false;
            continue;
        }
        const std::size_t need = std::max({*machCell, *valueCell, nameCell.value_or(0)});
        if (need >= cells.size()) return where + "too few cells";
        const std::string_view key =
            nameCell ? TrimBlanks(cells[*nameCell]) : std::string_view(name);
        auto found = byName.find(key);
        if (found == byName.end()) {
            found = byName.emplace(std::string(key), tables.size()).first;
            tables.push_back({std::string(key), {}, {}});
        }
        DragTable& table = tables[found->second];
        const std::string_view machText = TrimBlanks(cells[*machCell]),
                               valueText = TrimBlanks(cells[*valueCell]);
        const std::optional<double> mach = ParseNumber(machText);
        if (!mach || !std::isfinite(*mach) || *mach < 0)
            return where + "mach '" + std::string(machText) + "' is not a number at least 0";
        const std::optional<double> value = ParseNumber(valueText);
        if (!value || !std::isfinite(*value) || *value < 0)
            return where + "cd '" + std::string(valueText) + "' is not a number at least 0";
        if (!table.mach.empty() && !(*mach > table.mach.back()))
            return where + "mach " + ShortestDecimal(*mach) + " does not increase (previous " +
                   ShortestDecimal(table.mach.back()) + ")";
        table.mach.push_back(*mach);
        table.cd.push_back(*value * valueScale);
    }
    if (header) return name + ": no header";
    if (tables.empty()) return name + ": no rows";
    return {};
}

const std::vector<DragTable>& BuiltIn() {
    static const std::vector<DragTable> tables = [] {
        std::vector<DragTable> all;
        // Each file has its own header; the text joins them, so read each part.
        std::string_view text = kEmbeddedDragText;
        while (!text.empty()) {
            std::size_t next = text.find("\n# SOURCE", 1);
            const std::string_view part =
                text.substr(0, next == std::string_view::npos ? text.size() : next + 1);
            text.remove_prefix(part.size());
            MemorySource source(part);
            std::vector<DragTable> read;
            if (const std::string error = ReadTables(source, "built-in drag tables", read);
                !error.empty())
                throw std::logic_error(error);
            for (DragTable& table : read) all.push_back(std::move(table));
        }
        return all;
    }();
    return tables;
}

}  // namespace

double DragTable::At(double m) const {
    std::size_t hint = 0;
    return At(m, hint);
}

double DragTable::At(double m, std::size_t& hint) const {
    if (m <= mach.front()) return cd.front();
    if (m >= mach.back()) return cd.back();
    // The pair i - 1, i with mach[i - 1] <= m < mach[i], as upper_bound finds it.
    std::size_t i = hint;
    if (!(i > 0 && i < mach.size() && mach[i - 1] <= m && m < mach[i]))
        hint = i =
            static_cast<std::size_t>(std::upper_bound(mach.begin(), mach.end(), m) - mach.begin());
    const double t = (m - mach[i - 1]) / (mach[i] - mach[i - 1]);
    return cd[i - 1] + t * (cd[i] - cd[i - 1]);
}

std::vector<std::string> DragTableNames() {
    std::vector<std::string> names;
    for (const DragTable& table : BuiltIn()) names.push_back(table.name);
    return names;
}

const DragTable* FindDragTable(std::string_view name) {
    const std::string wanted = LowerAscii(name);
    for (const DragTable& table : BuiltIn())
        if (LowerAscii(table.name) == wanted) return &table;
    return nullptr;
}

std::string ReadDragCsv(ByteSource& source, const std::string& name, DragTable& table) {
    std::vector<DragTable> tables;
    std::string error = ReadTables(source, name, tables);
    if (!error.empty()) return error;
    if (tables.size() != 1)
        return name + ": " + std::to_string(tables.size()) + " tables in one file; give one";
    table = std::move(tables.front());
    table.name = name;
    return {};
}

std::string ReadDragCsvFile(const std::string& path, DragTable& table) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
    FdSource source(fd);
    std::string error = ReadDragCsv(source, path, table);
    ::close(fd);
    return error;
}

DragTable ConstantDrag(double cd) { return {"constant", {0.0}, {cd}}; }

double FormFactorOfBallisticCoefficient(double bc, double mass, double diameter) {
    const double pounds = mass / 0.45359237, inches = diameter / 0.0254;
    return pounds / (bc * inches * inches);
}

}  // namespace demarre::engine::ballistics
