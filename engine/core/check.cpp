#include "engine/core/check.h"

#include <utility>

#include "engine/core/range_warnings.h"

namespace demarre::engine {

CheckOutcome Check(const Problem& problem, const Settings& settings) {
    CheckOutcome c;
    std::array<Measure, kQuantityCount> given{};
    for (const Quantity q : kAllQuantities) given[Index(q)] = *problem.given[Index(q)];
    c.thicknessUnit = AnswerUnit(Quantity::thickness, settings);
    c.strikeUnit = AnswerUnit(Quantity::strike, settings);

    // The right-hand side is the strike solved from the other five; the
    // thickness perforated, the thickness solved from the other five.
    const PointResult needed = PointSolver(settings, Quantity::strike).Solve(given);
    const PointResult thickness = PointSolver(settings, Quantity::thickness).Solve(given);
    for (const auto& [r, unknown] :
         {std::pair{needed, Quantity::strike}, std::pair{thickness, Quantity::thickness}}) {
        if (r.status == Status::solved) continue;
        c.error = OutcomeMessage(r, unknown, given);
        if (r.status == Status::invalid) c.field = r.field;
        return c;
    }
    c.strike =
        static_cast<double>(given[Index(Quantity::strike)].number *
                            ConversionFactor(given[Index(Quantity::strike)].unit, c.strikeUnit));
    const double thicknessGiven = static_cast<double>(
        given[Index(Quantity::thickness)].number *
        ConversionFactor(given[Index(Quantity::thickness)].unit, c.thicknessUnit));
    c.strikeNeeded = needed.value;
    c.relativeDifference = (c.strike - c.strikeNeeded) / c.strikeNeeded;
    c.perforated = c.strike >= c.strikeNeeded;
    c.thicknessPerforated = thickness.value;
    c.thicknessMargin = c.thicknessPerforated - thicknessGiven;
    c.strikeMargin = c.strike - c.strikeNeeded;
    c.warnings = ClassicRangesFor(settings).Warnings(given);
    return c;
}

std::vector<std::string> CheckLines(const CheckOutcome& c, std::optional<int> digits) {
    const auto number = [&](double value, Unit unit) {
        return FormatNumber(value, digits.value_or(6)) + " " + std::string(Info(unit).symbol);
    };
    std::vector<std::string> lines;
    lines.push_back("strike given V = " + number(c.strike, c.strikeUnit));
    lines.push_back("strike needed K·d^D·b^B/(m^M·cos^A θ) = " +
                    number(c.strikeNeeded, c.strikeUnit));
    lines.push_back("relative difference " +
                    FormatNumber(c.relativeDifference, digits.value_or(6)));
    if (c.perforated)
        lines.push_back("perforated, with " + number(c.thicknessMargin, c.thicknessUnit) +
                        " of thickness and " + number(c.strikeMargin, c.strikeUnit) +
                        " of velocity to spare");
    else
        lines.push_back("not perforated: " + number(-c.thicknessMargin, c.thicknessUnit) +
                        " of thickness too many, " + number(-c.strikeMargin, c.strikeUnit) +
                        " of velocity short");
    return lines;
}

}  // namespace demarre::engine
