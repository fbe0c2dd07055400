#include "engine/study/shell_catalogue.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "engine/core/settings_text.h"
#include "engine/io/csv_reader.h"
#include "engine/io/csv_writer.h"

namespace demarre::engine {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

// The shell's three values, in Shell's order, with their common flags.
constexpr std::array<Quantity, 3> kShellQuantities = {Quantity::diameter, Quantity::weight,
                                                      Quantity::kfactor};

std::string ShellLabel(const std::string& name, std::size_t index) {
    return name.empty() ? "shell " + std::to_string(index + 1) : "shell '" + name + "'";
}

// The columns of rows that come without a header: the Compare tab's shells
// table's, in its order.
constexpr std::array<std::string_view, 4> kImpliedHeader = {"name", "diameter", "weight",
                                                            "kfactor"};

// Whether a first row is a header: a cell of it names a column the
// catalogue reads. A shell's row holds a name and numbers, never such a name.
bool NamesACatalogueColumn(std::span<const std::string_view> cells, UnitSystem units) {
    for (const std::string_view cell : cells) {
        const std::string lower = Lower(TrimBlanks(cell));
        if (lower == "name" || lower == "k_convention" || ReadColumnName(lower, units)) return true;
        for (const char* exponent : kCatalogueExponentColumns)
            if (lower == exponent) return true;
    }
    return false;
}

}  // namespace

std::string ReadShellCatalogue(ByteSource& source, const std::string& name,
                               const CatalogueOptions& options, ShellCatalogue& catalogue) {
    CsvReader reader(source, std::size_t{1} << 16, true, options.delimiter);
    const std::array<bool, 3> common = {options.commonDiameter, options.commonWeight,
                                        options.commonKfactor};
    std::size_t width = 0;
    QuantityColumns columns;
    std::optional<std::size_t> nameColumn, kConventionColumn;
    std::array<std::optional<std::size_t>, 4> exponentColumns;
    std::vector<std::string> headerNames;
    bool header = true;
    const auto at = [&](long line, const std::string& what) {
        return name + ": line " + std::to_string(line) + what;
    };
    // Finds the columns by the header's names; empty when it can be used,
    // otherwise why not.
    const auto readHeader = [&](std::span<const std::string_view> cells) -> std::string {
        width = cells.size();
        std::string error;
        const auto found = FindQuantityColumns(cells, options.units, error);
        if (!found) return name + ": " + error;
        columns = *found;
        // One column per role: a second is a fault of the file, not a choice to guess at.
        const auto claim = [&](std::optional<std::size_t>& slot, std::size_t i,
                               std::string_view role) {
            if (slot) {
                error = "two " + std::string(role) + " columns: '" + std::string(cells[*slot]) +
                        "' and '" + std::string(cells[i]) + "'";
                return false;
            }
            slot = i;
            return true;
        };
        for (std::size_t i = 0; i < cells.size(); ++i) {
            headerNames.emplace_back(TrimBlanks(cells[i]));
            const std::string lower = Lower(TrimBlanks(cells[i]));
            bool ok = true;
            if (lower == "name") ok = claim(nameColumn, i, "name");
            if (lower == "k_convention") ok = claim(kConventionColumn, i, "k_convention");
            for (std::size_t e = 0; e < exponentColumns.size(); ++e)
                if (lower == kCatalogueExponentColumns[e])
                    ok = claim(exponentColumns[e], i, kCatalogueExponentColumns[e]);
            if (!ok) return name + ": " + error;
        }
        for (std::size_t k = 0; k < kShellQuantities.size(); ++k)
            if (!columns[Index(kShellQuantities[k])] && !common[k])
                return name + ": the header has no " + std::string(Info(kShellQuantities[k]).name) +
                       " column (" + ColumnNamesFor(kShellQuantities[k]) + ") and no " +
                       std::string(Info(kShellQuantities[k]).name) + " is given for every shell";
        return {};
    };
    bool implied = false;  // the rows came without a header
    for (;;) {
        const CsvReader::Result result = reader.Next();
        if (result == CsvReader::Result::End) break;
        if (result == CsvReader::Result::Error)
            return name + ": " +
                   (reader.Line() > 0 ? "line " + std::to_string(reader.Line()) + ": " : "") +
                   reader.ErrorText();
        const auto& cells = reader.Cells();
        if (header) {
            header = false;
            if (!options.headerOptional || NamesACatalogueColumn(cells, options.units)) {
                if (std::string error = readHeader(cells); !error.empty()) return error;
                continue;
            }
            // No header: the Compare tab's columns, and this row is a shell.
            implied = true;
            if (std::string error = readHeader(kImpliedHeader); !error.empty()) return error;
        }
        if (cells.size() == 1 && TrimBlanks(cells[0]).empty())
            continue;  // a blank line is no shell
        const long line = reader.Line();
        if (cells.size() > width)
            return at(line, ": " + std::to_string(cells.size()) + " cells, but " +
                                (implied ? "rows without a header have " + std::to_string(width) +
                                               " (name, diameter, weight, kfactor)"
                                         : "the header has " + std::to_string(width)));
        if (catalogue.shells.size() >= options.maxShells)
            return at(line, ": more than " + std::to_string(options.maxShells) +
                                " shells: a comparison holds at most " +
                                std::to_string(kMaxCompareCells) + " cells (shells × values)");
        // A short row's missing cells are empty.
        const auto cellAt = [&](std::size_t i) {
            return i < cells.size() ? TrimBlanks(cells[i]) : std::string_view{};
        };
        const auto column = [&](std::size_t i) { return ", column " + headerNames[i] + ": "; };

        Shell shell;
        if (nameColumn) shell.name = std::string(cellAt(*nameColumn));
        const std::size_t index = catalogue.shells.size();
        std::array<std::string*, 3> texts = {&shell.diameter, &shell.weight, &shell.kfactor};
        for (std::size_t k = 0; k < kShellQuantities.size(); ++k) {
            const Quantity q = kShellQuantities[k];
            const std::optional<QuantityColumn>& place = columns[Index(q)];
            const std::string_view cell = place ? cellAt(place->cell) : std::string_view{};
            if (cell.empty()) {
                if (!common[k])
                    return at(line, column(place->cell) + ShellLabel(shell.name, index) +
                                        " has no " + std::string(Info(q).name) + ", and no " +
                                        std::string(Info(q).name) + " is given for every shell");
                continue;  // takes the common value, as a blank field of the Compare tab does
            }
            std::string fault;
            const std::optional<Measure> measure =
                ParseMeasure(cell, Info(q).kind, place->unit, fault);
            if (!measure) return at(line, column(place->cell) + fault);
            if (!PhysicalFault(q, *measure).empty())
                return at(line, column(place->cell) + InvalidMessage(q, *measure));
            // The shortest decimal reads back as the very double, in the very unit.
            *texts[k] = ShortestDecimal(measure->number);
            const bool bare =
                measure->unit == Unit::none ||
                (options.bareInUnits && measure->unit == DefaultUnit(Info(q).kind, options.units));
            if (!bare) texts[k]->append(" ").append(Info(measure->unit).symbol);
        }
        if (kConventionColumn) {
            const std::string_view cell = cellAt(*kConventionColumn);
            if (!cell.empty()) {
                const std::optional<UnitSystem> system = UnitSystemByName(Lower(cell));
                if (!system)
                    return at(line, ", " + UnitSystemFault(
                                               "column " + headerNames[*kConventionColumn], cell));
                if (*system != options.kConvention)
                    return at(line, column(*kConventionColumn) + "an " +
                                        std::string(Name(*system)) +
                                        " K, but the comparison's K convention is " +
                                        std::string(Name(options.kConvention)) +
                                        " (one convention holds for every shell)");
            }
        }
        for (std::size_t e = 0; e < exponentColumns.size(); ++e) {
            if (!exponentColumns[e]) continue;
            const std::string_view cell = cellAt(*exponentColumns[e]);
            if (cell.empty()) continue;
            const std::optional<double> value = ParseNumber(cell);
            if (!value)
                return at(line, column(*exponentColumns[e]) + "'" + std::string(cell) +
                                    "' is not a number");
            std::optional<CatalogueExponent>& set = catalogue.exponents[e];
            if (!set)
                set = CatalogueExponent{*value, line};
            else if (*value != set->value)
                return at(line, column(*exponentColumns[e]) + std::string(cell) + " differs from " +
                                    ShortestDecimal(set->value) + " on line " +
                                    std::to_string(set->line) +
                                    ": one set of exponents holds for every shell");
        }
        catalogue.shells.push_back(std::move(shell));
        catalogue.lines.push_back(line);
    }
    if (header) return name + ": no header";
    if (catalogue.shells.empty()) return name + ": no shells";
    return {};
}

std::string MergeCatalogueExponents(const ShellCatalogue& catalogue,
                                    const std::array<bool, 4>& fixed, Exponents& exponents) {
    const std::array<double*, 4> slots = {&exponents.diameter, &exponents.thickness,
                                          &exponents.weight, &exponents.obliquity};
    for (std::size_t e = 0; e < slots.size(); ++e) {
        const std::optional<CatalogueExponent>& set = catalogue.exponents[e];
        if (!set) continue;
        if (fixed[e] && set->value != *slots[e])
            return std::string(kCatalogueExponentColumns[e]) + " " + ShortestDecimal(set->value) +
                   " (line " + std::to_string(set->line) + ") differs from the " +
                   ShortestDecimal(*slots[e]) + " given";
        *slots[e] = set->value;
    }
    return {};
}

std::string ReadStudyShells(ByteSource& source, const std::string& name,
                            const CompareSection& compare, const SettingsSection& settings,
                            bool pasted, std::vector<Shell>& shells) {
    CatalogueOptions options;
    options.units = settings.units;
    options.kConvention = KConventionOf(settings);
    // A blank field of the tab takes the common value: so may an empty cell, where there is one.
    options.commonDiameter = !TrimBlanks(compare.diameter).empty();
    options.commonWeight = !TrimBlanks(compare.weight).empty();
    options.commonKfactor = !TrimBlanks(compare.kfactor).empty();
    options.delimiter = pasted ? '\t' : ',';
    options.headerOptional = pasted;
    options.bareInUnits = true;
    ShellCatalogue catalogue;
    if (std::string error = ReadShellCatalogue(source, name, options, catalogue); !error.empty())
        return error;
    if (std::any_of(catalogue.exponents.begin(), catalogue.exponents.end(),
                    [](const auto& set) { return set.has_value(); })) {
        // The K of each shell is meant under the catalogue's exponents: under others it
        // would be misread.
        std::string error;
        const std::optional<Settings> study = ReadSettings(settings, error);
        if (!study)
            return name + ": the catalogue sets exponents, and the study's cannot be read (" +
                   error + ")";
        Exponents exponents = study->exponents;
        error = MergeCatalogueExponents(catalogue, {true, true, true, true}, exponents);
        if (!error.empty()) return name + ": " + error + " by the study";
    }
    shells = std::move(catalogue.shells);
    return {};
}

std::string WriteStudyShells(const std::vector<Shell>& shells, const SettingsSection& settings,
                             std::string& csv) {
    std::string error;
    const std::optional<Settings> study = ReadSettings(settings, error);
    if (!study) return error;
    const auto unitOf = [&](Quantity q) {
        return q == Quantity::kfactor ? Unit::none : DefaultUnit(Info(q).kind, settings.units);
    };
    std::string out = "name";
    for (const Quantity q : kShellQuantities) out += "," + ColumnNameOf(q, unitOf(q));
    out += ",k_convention";
    for (const char* exponent : kCatalogueExponentColumns) out.append(",").append(exponent);
    out += "\n";
    const Exponents& e = study->exponents;
    std::string tail = "," + std::string(Name(KConventionOf(settings)));
    for (const double exponent : {e.diameter, e.thickness, e.weight, e.obliquity})
        tail += "," + ShortestDecimal(exponent);
    tail += "\n";
    for (std::size_t i = 0; i < shells.size(); ++i) {
        const Shell& shell = shells[i];
        AppendCsvCell(out, TrimBlanks(shell.name));
        const std::array<const std::string*, 3> texts = {&shell.diameter, &shell.weight,
                                                         &shell.kfactor};
        for (std::size_t k = 0; k < kShellQuantities.size(); ++k) {
            const Quantity q = kShellQuantities[k];
            const std::string_view text = TrimBlanks(*texts[k]);
            // A value that could not be read back is refused here, not in the file's reader.
            if (!text.empty()) {
                std::string fault;
                if (const auto measure = ParseMeasure(text, Info(q).kind, unitOf(q), fault);
                    measure && !PhysicalFault(q, *measure).empty())
                    fault = InvalidMessage(q, *measure);
                if (!fault.empty())
                    return ShellLabel(shell.name, i) + ", " + std::string(Info(q).name) + ": " +
                           fault;
            }
            out += ",";
            AppendCsvCell(out, text);
        }
        out += tail;
    }
    csv = std::move(out);
    return {};
}

}  // namespace demarre::engine
