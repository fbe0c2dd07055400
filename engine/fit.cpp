/*
 * Fits K and up to three exponents of a power law for the strike velocity by linear least squares
 * on logarithms. FitTable builds the input: ReadHeader finds the columns, AddRow checks and stores
 * each row, and Data hands them over. Fit solves for the unknowns, and ForEachResidual then
 * replays the rows against its result. Both read rows through LogReader, so they work in the same
 * relation units. Taking logarithms requires positive values and angles whose cosine is positive.
 */
#include "engine/fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

namespace demarre::engine {
namespace {

// A free quantity whose logarithm spreads less than this never varies.
constexpr double kNoSpread = 1e-12;
// Pivots of the QR below this, relative to the largest (on columns scaled to
// unit length), mean the free quantities vary together.
constexpr double kRankThreshold = 1e-9;
// A standardised log residual beyond this marks an outlier.
constexpr double kOutlierLimit = 3;

// The result points into the caller's characters, so they must outlive it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Changes ASCII letters only; the bytes of other UTF-8 characters pass through untouched.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

// The natural logarithms of one row's values in relation units.
struct RowLogs {
    // cosine is ln cos(angle), not the cosine itself: 0 for a square hit and negative as the angle
    // grows.
    double diameter, weight, cosine, thickness, strike;
};

// Reads rows of FitData as logarithms in the units of a K convention.
class LogReader {
public:
    // The factors are worked out once per column, leaving one multiplication per value in At. Only
    // a reference to the data is kept, so it must outlive the reader.
    LogReader(const FitData& data, UnitSystem kConvention) : data_(data) {
        const auto factor = [&](const FitColumn& column, Kind kind) {
            return static_cast<double>(ConversionFactor(column.unit, RelationUnit(kind, kConvention)));
        };
        diameter_ = factor(data.diameter, Kind::length);
        weight_ = factor(data.weight, Kind::mass);
        thickness_ = factor(data.thickness, Kind::length);
        strike_ = factor(data.strike, Kind::speed);
        // The 0 is a placeholder that At never uses, since it makes the same test for an empty
        // angle column.
        angle_ = data.angle.values.empty() ? 0 : factor(data.angle, Kind::angle);
    }

    RowLogs At(std::size_t i) const {
        RowLogs logs;
        // With a metric K, a diameter of 100 mm is scaled by 0.01 to 1 dm, whose logarithm is 0.
        logs.diameter = std::log(data_.diameter.values[i] * diameter_);
        logs.weight = std::log(data_.weight.values[i] * weight_);
        logs.thickness = std::log(data_.thickness.values[i] * thickness_);
        logs.strike = std::log(data_.strike.values[i] * strike_);
        // Without angles every hit counts as square: cos 0 is 1 and its logarithm 0, so the
        // obliquity term vanishes.
        logs.cosine = data_.angle.values.empty() ? 0 : std::log(std::cos(data_.angle.values[i] * angle_));
        return logs;
    }

private:
    const FitData& data_;
    double diameter_, weight_, thickness_, strike_, angle_;
};

// Without line numbers the rows count from 1, so index 0 is reported as 1.
std::int64_t LineOf(const FitData& data, std::size_t i) {
    return data.lines.empty() ? static_cast<std::int64_t>(i) + 1 : data.lines[i];
}

// The free quantities, in the order of the design matrix's columns.
struct FreeColumn {
    // column points into the FitData being fitted and does not own it.
    Quantity quantity;
    const FitColumn* column;
};

std::string NameList(const std::vector<FreeColumn>& free) {
    std::string text;
    for (std::size_t j = 0; j < free.size(); ++j) {
        // Three names read "a, b and c", two read "a and b".
        if (j > 0) text += j + 1 == free.size() ? " and " : ", ";
        text += Info(free[j].quantity).name;
    }
    return text;
}

}  // namespace

std::optional<FreeExponents> ParseFreeExponents(std::string_view text, std::string& error) {
    FreeExponents free;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string name = Lower(Trim(text.substr(0, comma)));
        // With no comma left the text becomes empty and the loop ends. An empty text therefore
        // frees nothing, and a comma after the last name is accepted, but an empty name between
        // two commas is refused.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (name == "diameter") free.diameter = true;
        else if (name == "thickness") free.thickness = true;
        else if (name == "weight") free.weight = true;
        else {
            error = "'" + name + "' is not an exponent that can be fitted (diameter, thickness, weight)";
            return std::nullopt;
        }
    }
    return free;
}

FitResult Fit(const FitData& data, const FitOptions& options) {
    FitResult result;
    const std::size_t n = data.Rows();
    const Exponents& given = options.settings.exponents;
    const FreeExponents& free = options.free;
    // Exponents that are not free keep these values; the free ones are overwritten after the
    // solve.
    result.exponents = given;
    // At and LineOf index without bounds checks, so the lengths must agree before any row is read.
    // Angles and line numbers are optional and may be empty.
    if (data.diameter.values.size() != n || data.weight.values.size() != n ||
        data.thickness.values.size() != n || (!data.angle.values.empty() && data.angle.values.size() != n) ||
        (!data.lines.empty() && data.lines.size() != n)) {
        result.error = "the columns have different lengths";
        return result;
    }
    std::vector<FreeColumn> freeColumns;
    // This order must match the order in which the loop below fills x, because coefficient j is
    // credited to freeColumns[j].
    if (free.diameter) freeColumns.push_back({Quantity::diameter, &data.diameter});
    if (free.thickness) freeColumns.push_back({Quantity::thickness, &data.thickness});
    if (free.weight) freeColumns.push_back({Quantity::weight, &data.weight});
    const std::size_t p = freeColumns.size();
    const std::size_t unknowns = 1 + p;
    if (n == 0) {
        result.error = "no usable rows";
        return result;
    }
    // With nothing free, unknowns is 1 and n is at least 1, so the message always has an exponent
    // to name. As many rows as unknowns is enough, but leaves no spread to estimate.
    if (n < unknowns) {
        result.error = std::to_string(n) + (n == 1 ? " row is" : " rows are") + " too few to fit " +
                       std::to_string(unknowns) + " unknowns (K and the " + NameList(freeColumns) +
                       (p == 1 ? " exponent)" : " exponents)");
        return result;
    }

    // y = what ln V keeps after the fixed terms; X = the free quantities' logs
    // (weight negated, so every coefficient is its exponent).
    const LogReader reader(data, options.settings.kConvention);
    Eigen::VectorXd y(n), lnV(n);
    Eigen::MatrixXd x(n, p);
    for (std::size_t i = 0; i < n; ++i) {
        const RowLogs l = reader.At(i);
        // The model is ln V = ln K + a ln d + b ln t - c ln w - o ln cos. Terms with known
        // exponents move to the left side with their signs turned, which is why the obliquity term
        // is added here.
        double rest = l.strike + given.obliquity * l.cosine;
        std::size_t j = 0;
        // j advances only for a free quantity; a fixed one is subtracted from the left side
        // instead and takes no column.
        if (free.diameter) x(i, j++) = l.diameter; else rest -= given.diameter * l.diameter;
        if (free.thickness) x(i, j++) = l.thickness; else rest -= given.thickness * l.thickness;
        if (free.weight) x(i, j++) = -l.weight; else rest += given.weight * l.weight;
        y(i) = rest;
        lnV(i) = l.strike;
    }

    // Centring takes ln K out of the least squares: it is the mean of what
    // the free terms leave of y.
    const double yMean = y.mean();
    Eigen::VectorXd residual = y.array() - yMean;
    // With no free exponent this is final. A mean of logarithms makes K a geometric mean: two rows
    // that imply 1000 and 4000 give 2000.
    double lnK = yMean;
    if (p > 0) {
        const Eigen::RowVectorXd xMean = x.colwise().mean();
        x.rowwise() -= xMean;
        Eigen::VectorXd scale(p);
        for (std::size_t j = 0; j < p; ++j) {
            const auto column = x.col(static_cast<Eigen::Index>(j));
            // Must come before the scaling: a constant column has a centred length of about zero,
            // and stretching its rounding noise to unit length would hide it from the rank test.
            // As a difference of logarithms, the spread is relative and does not depend on the
            // unit.
            if (column.maxCoeff() - column.minCoeff() <= kNoSpread) {
                const FitColumn& c = *freeColumns[j].column;
                result.error = "every " + std::string(Info(freeColumns[j].quantity).name) + " is equal (" +
                               ShortestDecimal(c.values[0]) +
                               (c.unit == Unit::none ? "" : " " + std::string(Info(c.unit).symbol)) +
                               "): its exponent cannot be fitted";
                return result;
            }
            scale(static_cast<Eigen::Index>(j)) = column.norm();
        }
        // With unit-length columns the rank threshold judges only whether their directions differ,
        // not how widely each quantity ranges.
        const Eigen::MatrixXd scaled = x * scale.cwiseInverse().asDiagonal();
        Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(scaled);
        qr.setThreshold(kRankThreshold);
        // If every thickness is the same multiple of its diameter, the logarithms differ by a
        // constant, the centred columns coincide and the rank is 1 instead of 2.
        if (static_cast<std::size_t>(qr.rank()) < p) {
            result.error = "the " + NameList(freeColumns) +
                           " vary together in this data: their exponents cannot be told apart";
            return result;
        }
        // The solve is for the scaled columns; dividing by each column's length turns its answer
        // into coefficients of the unscaled ones.
        const Eigen::VectorXd coefficient = qr.solve(residual).cwiseQuotient(scale);
        residual -= x * coefficient;
        // Undoes the centring: the intercept is the mean of y less the coefficients times the
        // column means.
        lnK -= xMean.dot(coefficient);
        for (std::size_t j = 0; j < p; ++j) {
            const double c = coefficient(static_cast<Eigen::Index>(j));
            switch (freeColumns[j].quantity) {
                case Quantity::diameter: result.exponents.diameter = c; break;
                case Quantity::thickness: result.exponents.thickness = c; break;
                // Only weight is left for the default, as freeColumns holds no other quantity.
                default: result.exponents.weight = c; break;
            }
        }
    }

    result.kfactor = std::exp(lnK);
    result.rowsUsed = static_cast<std::int64_t>(n);
    const double rss = residual.squaredNorm();
    // The total is taken over ln V rather than y, so R squared also credits what the fixed
    // exponents explain. It can fall below zero when those fit worse than a plain mean, and is not
    // a number when all velocities are equal.
    const double tss = (lnV.array() - lnV.mean()).matrix().squaredNorm();
    result.rmsLogResidual = std::sqrt(rss / static_cast<double>(n));
    result.rSquared = tss > 0 ? 1 - rss / tss : std::numeric_limits<double>::quiet_NaN();
    // Divides by the rows left over after the unknowns: 10 rows and 3 unknowns give 7. With none
    // left over it is 0, which ForEachResidual takes as no basis for marking outliers.
    result.residualScale = n > unknowns ? std::sqrt(rss / static_cast<double>(n - unknowns)) : 0;
    std::size_t worst = 0;
    // Starting below zero lets the first row count even if it fits exactly; the strict comparison
    // then keeps the earliest of equal rows.
    double worstSize = -1;
    for (std::size_t i = 0; i < n; ++i) {
        // Converts a log residual to observed / model - 1: 0.0488 becomes about 0.05, a velocity
        // 5% above the model. expm1 keeps the digits of small residuals.
        const double relative = std::expm1(residual(static_cast<Eigen::Index>(i)));
        if (std::fabs(relative) > worstSize) {
            worstSize = std::fabs(relative);
            worst = i;
            result.worstRelativeResidual = relative;
        }
    }
    result.worstLine = LineOf(data, worst);
    return result;
}

// Expects the result of a successful Fit on the same data and options, since K only has meaning in
// the convention it was fitted in. onRow is called once per row, in order, with an object that
// lasts only for that call.
void ForEachResidual(const FitData& data, const FitOptions& options, const FitResult& result,
                     const std::function<void(const FitResidual&)>& onRow) {
    const LogReader reader(data, options.settings.kConvention);
    const Exponents& e = result.exponents;
    const double lnK = std::log(result.kfactor);
    for (std::size_t i = 0; i < data.Rows(); ++i) {
        const RowLogs l = reader.At(i);
        const double model = lnK + e.diameter * l.diameter + e.thickness * l.thickness -
                             e.weight * l.weight - e.obliquity * l.cosine;
        const double r = l.strike - model;
        FitResidual row;
        row.line = LineOf(data, i);
        row.observed = data.strike.values[i];
        // Scaling the observed value keeps the model in the strike column's own unit: 800 observed
        // with r = ln 1.25 gives 640, and a relative residual of 0.25.
        row.model = row.observed * std::exp(-r);
        row.relative = std::expm1(r);
        // The test for a positive scale also keeps the division from meeting zero. With a scale of
        // 0.02, residuals beyond 0.06 either way are marked.
        row.outlier = result.residualScale > 0 && std::fabs(r) / result.residualScale > kOutlierLimit;
        onRow(row);
    }
}

// Fills cell_ and unit_ without clearing them first, so it is meant to run once on a fresh table,
// before AddRow.
bool FitTable::ReadHeader(std::span<const std::string_view> cells, std::string& error) {
    std::array<std::string, 5> found;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string cell = Lower(Trim(cells[i]));
        for (std::size_t k = 0; k < kObserved.size(); ++k) {
            const QuantityInfo& info = Info(kObserved[k]);
            std::optional<Unit> unit;
            if (cell == info.name) {
                unit = DefaultUnit(info.kind, units_);
            } else if (cell.size() > info.name.size() + 1 && cell.starts_with(info.name) &&
                       cell[info.name.size()] == '_') {
                // Skips only the underscore right after the name, so a suffix such as "m_s" stays
                // whole.
                unit = UnitByColumnSuffix(std::string_view(cell).substr(info.name.size() + 1));
                if (unit && Info(*unit).kind != info.kind) unit.reset();
            }
            // A column that matches no quantity, or whose suffix is a unit of another kind, is
            // passed over rather than refused.
            if (!unit) continue;
            if (cell_[k]) {
                error = "two " + std::string(info.name) + " columns: '" + found[k] + "' and '" +
                        std::string(cells[i]) + "'";
                return false;
            }
            cell_[k] = i;
            unit_[k] = *unit;
            found[k] = cells[i];
        }
    }
    for (std::size_t k = 0; k < kObserved.size(); ++k) {
        // Only the angle may be missing; the fit then treats every hit as square.
        if (cell_[k] || kObserved[k] == Quantity::angle) continue;
        const QuantityInfo& info = Info(kObserved[k]);
        error = "no " + std::string(info.name) + " column (" + std::string(info.name);
        for (int u = 0; u <= static_cast<int>(Unit::foot_per_second); ++u) {
            const UnitInfo& unit = Info(static_cast<Unit>(u));
            // Looking the suffix up again leaves out units that are not accepted on input, so the
            // message does not suggest decimetres.
            if (unit.kind == info.kind && UnitByColumnSuffix(unit.columnSuffix) == unit.unit)
                error += ", " + std::string(info.name) + "_" + std::string(unit.columnSuffix);
        }
        error += ")";
        return false;
    }
    return true;
}

// Returns an empty string when the row is stored, otherwise the reason it was refused.
std::string FitTable::AddRow(std::span<const std::string_view> cells, std::int64_t line) {
    std::array<double, 5> row{};
    for (std::size_t k = 0; k < kObserved.size(); ++k) {
        if (!cell_[k]) continue;
        const std::string_view name = Info(kObserved[k]).name;
        if (*cell_[k] >= cells.size()) return "no " + std::string(name) + " cell";
        const std::string_view cell = Trim(cells[*cell_[k]]);
        if (cell.empty()) return "empty " + std::string(name);
        const std::optional<double> number = ParseNumber(cell);
        if (!number) return std::string(name) + " '" + std::string(cell) + "' is not a number";
        // The column's unit is needed for the physical check, but the number is stored as written;
        // LogReader converts it later.
        const Measure measure{*number, unit_[k]};
        if (!PhysicalFault(kObserved[k], measure).empty()) return InvalidMessage(kObserved[k], measure);
        row[k] = *number;
    }
    // Stored only after every cell has passed, so a refused row leaves nothing behind and the
    // columns stay as long as lines_.
    for (std::size_t k = 0; k < kObserved.size(); ++k)
        if (cell_[k]) values_[k].push_back(row[k]);
    lines_.push_back(line);
    return {};
}

FitData FitTable::Data() const {
    // Columns are handed over by position, so the order of kObserved must match that of FitData's
    // members. A missing angle column comes out empty, which LogReader tests for.
    const auto column = [&](std::size_t k) { return FitColumn{values_[k], unit_[k]}; };
    FitData data{column(0), column(1), column(2), column(3), column(4), lines_};
    return data;
}

}  // namespace demarre::engine
