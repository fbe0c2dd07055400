/*
 * Binds the columns of a table header to the six quantities once, then turns the text of each row
 * into measures and hands them to the solver for the one left blank. The header step fixes the
 * columns, the defaults and the solvers for both K conventions; the row step only reads them. A
 * bad header gives no solver at all, while a bad row comes back as a Solution with its error set,
 * so the caller can go on to the next row.
 */
#include "engine/core/row_solve.h"

#include <limits>

#include "engine/core/settings_text.h"

namespace demarre::engine {
namespace {

// Lower case, because header cells are lowered before they are compared with it.
constexpr std::string_view kKConventionColumn = "k_convention";

Solution Failed(std::string why) {
    Solution solution;
    solution.result = {Status::invalid, std::numeric_limits<double>::quiet_NaN(),
                       Quantity::diameter};
    solution.error = std::move(why);
    return solution;
}

// Puts "and" before the last name and commas between the others: with three names, i = 1 adds a
// comma and i = 2 adds "and", giving the form "x, y and z".
std::string NameList(std::span<const Quantity> quantities) {
    std::string text;
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        if (i > 0) text += i + 1 == quantities.size() ? " and " : ", ";
        text += Info(quantities[i]).name;
    }
    return text;
}

}  // namespace

std::optional<RowSolver> RowSolver::FromHeader(std::span<const std::string_view> header,
                                               const RowDefaults& defaults, std::string& error) {
    const std::optional<QuantityColumns> columns =
        FindQuantityColumns(header, defaults.settings.units, error);
    if (!columns) return std::nullopt;
    // The column lookup can succeed without finding a single quantity, so that case needs its own
    // error.
    bool any = false;
    for (const auto& column : *columns) any = any || column.has_value();
    if (!any) {
        error =
            "the header names none of the columns diameter, weight, angle, thickness, kfactor, "
            "strike (each bare or with a unit suffix, as diameter_in)";
        return std::nullopt;
    }
    std::optional<std::size_t> kConvention;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (LowerAscii(TrimBlanks(header[i])) != kKConventionColumn) continue;
        if (kConvention) {
            error = "two k_convention columns";
            return std::nullopt;
        }
        kConvention = i;
    }
    return RowSolver(defaults, *columns, kConvention);
}

RowSolver::RowSolver(const RowDefaults& defaults, const QuantityColumns& columns,
                     std::optional<std::size_t> kConventionColumn)
    : defaults_(defaults), columns_(columns), kConventionColumn_(kConventionColumn) {
    // A table without angles is of shots square to the plate, as a fit reads it.
    if (!columns_[Index(Quantity::angle)] && !defaults_.values[Index(Quantity::angle)])
        defaults_.values[Index(Quantity::angle)] = Measure{0, Unit::degree};
    // Must follow the angle default above: once that is filled in, angle is no longer listed as
    // solvable.
    for (const Quantity q : kAllQuantities)
        if (!defaults_.values[Index(q)]) solvable_.push_back(q);
    for (const UnitSystem k : {UnitSystem::metric, UnitSystem::imperial}) {
        Settings settings = defaults.settings;
        settings.kConvention = k;
        // Solvers are added in kAllQuantities order but picked by Index(q) in Solve, so the two
        // orders must agree.
        for (const Quantity q : kAllQuantities)
            solvers_[static_cast<int>(k)].emplace_back(settings, q);
    }
}

Solution RowSolver::Solve(std::span<const std::string_view> cells) const {
    // A row shorter than the header reads as if its last cells were empty.
    const auto cellAt = [&](std::size_t i) {
        return i < cells.size() ? TrimBlanks(cells[i]) : std::string_view{};
    };

    UnitSystem kConvention = defaults_.settings.kConvention;
    if (kConventionColumn_) {
        const std::string_view cell = cellAt(*kConventionColumn_);
        if (!cell.empty()) {
            const std::optional<UnitSystem> system = UnitSystemByName(LowerAscii(cell));
            if (!system) return Failed(UnitSystemFault("k_convention", cell));
            kConvention = *system;
        }
    }

    std::array<Measure, kQuantityCount> given{};
    std::array<Quantity, kQuantityCount> missing{};
    std::size_t missingCount = 0;
    for (const Quantity q : kAllQuantities) {
        const std::optional<QuantityColumn>& column = columns_[Index(q)];
        const std::string_view cell = column ? cellAt(column->cell) : std::string_view{};
        // A quantity without a column and one with a blank cell are treated alike: either takes
        // the table's value, or counts as missing if there is none.
        if (cell.empty()) {
            if (const auto& value = defaults_.values[Index(q)])
                given[Index(q)] = *value;
            else
                missing[missingCount++] = q;
            continue;
        }
        std::string fault;
        const std::optional<Measure> measure =
            ParseMeasure(cell, Info(q).kind, column->unit, fault);
        if (!measure) return Failed(std::string(Info(q).name) + ": " + fault);
        // The first bad cell in kAllQuantities order ends the row, so later faults in it go
        // unreported.
        if (!PhysicalFault(q, *measure).empty()) return Failed(InvalidMessage(q, *measure));
        given[Index(q)] = *measure;
    }
    if (missingCount == 0) return Failed("nothing to solve: every quantity has a value");
    if (missingCount > 1)
        return Failed(NameList({missing.data(), missingCount}) +
                      " have no value: leave exactly one quantity blank");
    // Exactly one quantity is missing here, so missing[0] is the unknown; its entry in given is
    // still a default Measure, which the solver ignores.
    return engine::Solve(solvers_[static_cast<int>(kConvention)][Index(missing[0])], given);
}

}  // namespace demarre::engine
