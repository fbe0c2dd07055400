#include "engine/ballistics/range_table.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/columns.h"
#include "engine/core/units.h"

namespace demarre::engine::ballistics {
namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;

bool PositiveFinite(double x) { return std::isfinite(x) && x > 0; }

}  // namespace

std::string ApplyDrag(const DragSpec& spec, Gun& gun) {
    const int given = spec.formFactor.has_value() + spec.ballisticCoefficient.has_value() +
                      spec.constantCd.has_value();
    if (given > 1)
        return "drag: give one of a form factor, a ballistic coefficient and a constant drag "
               "coefficient";
    if (spec.constantCd) {
        if (!std::isfinite(*spec.constantCd) || *spec.constantCd < 0)
            return "drag coefficient must be at least 0 and finite (got " +
                   ShortestDecimal(*spec.constantCd) + ")";
        if (!spec.table.empty()) return "drag: a constant drag coefficient takes no table";
        gun.drag = ConstantDrag(*spec.constantCd);
        gun.formFactor = {};
        return {};
    }
    if (spec.table.empty())
        return "drag: no table (G1, G2, G5, G6, G7, G8, GI, GS, 1938, 1940, KD1, KD2, KD6, "
               "KD7, KD8 or a CSV file of mach,cd)";
    if (const DragTable* table = FindDragTable(spec.table)) {
        gun.drag = *table;
    } else if (LowerAscii(spec.table).ends_with(".csv")) {
        DragTable table;
        if (std::string error = ReadDragCsvFile(spec.table, table); !error.empty())
            return "drag: " + error;
        gun.drag = std::move(table);
    } else {
        std::string names;
        for (const std::string& name : DragTableNames())
            names += (names.empty() ? "" : ", ") + name;
        return "drag: unknown table '" + spec.table + "' (" + names + " or a CSV file of mach,cd)";
    }
    double factor = 1;
    if (spec.formFactor) {
        if (!PositiveFinite(*spec.formFactor))
            return "form factor must be positive and finite (got " +
                   ShortestDecimal(*spec.formFactor) + ")";
        factor = *spec.formFactor;
    }
    if (spec.ballisticCoefficient) {
        if (!PositiveFinite(*spec.ballisticCoefficient))
            return "ballistic coefficient must be positive and finite (got " +
                   ShortestDecimal(*spec.ballisticCoefficient) + " lb/in²)";
        factor =
            FormFactorOfBallisticCoefficient(*spec.ballisticCoefficient, gun.mass, gun.diameter);
    }
    gun.formFactor = {{0.0}, {factor}};
    return {};
}

std::string RangeText(double metres, RangeUnit unit) {
    const double value = metres / Metres(unit);
    const bool whole = unit == RangeUnit::metre || unit == RangeUnit::yard;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, whole ? "%.0f" : "%.2f", value);
    std::string digits = buffer;
    // Thousands separated by commas in the whole part.
    const std::size_t point = digits.find('.');
    std::size_t end = point == std::string::npos ? digits.size() : point;
    const std::size_t start = digits[0] == '-' ? 1 : 0;
    while (end > start + 3) {
        end -= 3;
        digits.insert(end, ",");
    }
    return digits + " " + std::string(Symbol(unit));
}

ImpactSource::ImpactSource(const Gun& gun, Branch branch)
    : model_(std::make_shared<const RangeModel>(gun)), branch_(branch) {}

ImpactSource::ImpactSource(std::shared_ptr<const PublishedTable> table)
    : table_(std::move(table)) {}

std::optional<Impact> ImpactSource::AtRange(double range, RangeUnit unit,
                                            std::string& error) const {
    if (!PositiveFinite(range)) {
        error = "range must be positive and finite (got " + ShortestDecimal(range / Metres(unit)) +
                " " + std::string(Symbol(unit)) + ")";
        return std::nullopt;
    }
    if (table_) {
        const auto impact = table_->At(range);
        if (!impact)
            error = "range " + RangeText(range, unit) + " lies outside the table (" +
                    RangeText(table_->FirstRange(), unit) + " to " +
                    RangeText(table_->LastRange(), unit) + ")";
        return impact;
    }
    const double maximum = MaximumRange();
    if (std::isnan(maximum)) {
        error = "the maximum range could not be found (the shell does not come down)";
        return std::nullopt;
    }
    if (range > maximum) {
        error = "range " + RangeText(range, unit) + " is past the maximum range, " +
                RangeText(maximum, unit);
        return std::nullopt;
    }
    const auto impact = model_->AtRange(range, branch_);
    if (!impact) error = "range " + RangeText(range, unit) + ": no elevation found";
    return impact;
}

std::optional<Impact> ImpactSource::AtElevation(double elevation, std::string& error) const {
    if (table_) {
        error = "elevations need a gun, not a table";
        return std::nullopt;
    }
    if (!(elevation > 0 && elevation <= kPi / 2)) {
        error = "elevation must be above 0 and at most 90 deg (got " +
                ShortestDecimal(elevation * 180 / kPi) + " deg)";
        return std::nullopt;
    }
    const auto impact = model_->AtElevation(elevation);
    if (!impact)
        error = "elevation " + ShortestDecimal(elevation * 180 / kPi) +
                " deg: the shell does not come down";
    return impact;
}

const ImpactCurve& ImpactSource::Curve() const {
    if (table_) return *table_;
    return model_->Curve(branch_);
}

double ImpactSource::MaximumRange() const {
    if (table_) return table_->LastRange();
    const auto maximum = model_->Maximum();
    return maximum ? maximum->range : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace demarre::engine::ballistics
