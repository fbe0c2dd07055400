#include "engine/fit/fit.h"

#include <sys/mman.h>

#include <Eigen/Dense>
#include <boost/math/distributions/students_t.hpp>
#include <cstdlib>
#include <new>
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/columns.h"

namespace demarre::engine {
namespace {

// A free quantity whose logarithm spreads less than this never varies.
constexpr double kNoSpread = 1e-12;
// Pivots of the QR below this, relative to the largest (on columns scaled to
// unit length), mean the free quantities vary together (or with the constant
// that carries ln K).
constexpr double kRankThreshold = 1e-9;
// A standardised log residual beyond this marks an outlier.
constexpr double kOutlierLimit = 3;

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

// The natural logarithms of one row's values in relation units.
struct RowLogs {
    double diameter, weight, cosine, thickness, strike;
};

// Reads rows of FitData as logarithms in the units of a K convention.
class LogReader {
public:
    LogReader(const FitData& data, UnitSystem kConvention) : data_(data) {
        const auto factor = [&](const FitColumn& column, Kind kind) {
            return static_cast<double>(ConversionFactor(column.unit, RelationUnit(kind, kConvention)));
        };
        diameter_ = factor(data.diameter, Kind::length);
        weight_ = factor(data.weight, Kind::mass);
        thickness_ = factor(data.thickness, Kind::length);
        strike_ = factor(data.strike, Kind::speed);
        angle_ = data.angle.values.empty() ? 0 : factor(data.angle, Kind::angle);
    }

    RowLogs At(std::size_t i) const {
        RowLogs logs;
        logs.diameter = std::log(data_.diameter.values[i] * diameter_);
        logs.weight = std::log(data_.weight.values[i] * weight_);
        logs.thickness = std::log(data_.thickness.values[i] * thickness_);
        logs.strike = std::log(data_.strike.values[i] * strike_);
        logs.cosine = data_.angle.values.empty() ? 0 : std::log(std::cos(data_.angle.values[i] * angle_));
        return logs;
    }

private:
    const FitData& data_;
    double diameter_, weight_, thickness_, strike_, angle_;
};

std::int64_t LineOf(const FitData& data, std::size_t i) {
    return data.lines.empty() ? static_cast<std::int64_t>(i) + 1 : data.lines[i];
}

// The free quantities, in the order of the design matrix's columns.
struct FreeColumn {
    Quantity quantity;
    const FitColumn* column;
};

std::string NameList(const std::vector<FreeColumn>& free) {
    std::string text;
    for (std::size_t j = 0; j < free.size(); ++j) {
        if (j > 0) text += j + 1 == free.size() ? " and " : ", ";
        text += Info(free[j].quantity).name;
    }
    return text;
}

}  // namespace

void* AllocateLarge(std::size_t bytes) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (bytes < 2 * kHugePage) return ::operator new(bytes);
    void* memory = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    if (!memory) throw std::bad_alloc();
    ::madvise(memory, bytes, MADV_HUGEPAGE);  // advice only: without it, ordinary pages
    return memory;
}

void FreeLarge(void* memory, std::size_t bytes) {
    if (bytes < 2 * (std::size_t{2} << 20)) ::operator delete(memory);
    else std::free(memory);
}

std::optional<FreeExponents> ParseFreeExponents(std::string_view text, std::string& error) {
    FreeExponents free;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string name = Lower(TrimBlanks(text.substr(0, comma)));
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
    result.exponents = given;
    if (data.diameter.values.size() != n || data.weight.values.size() != n ||
        data.thickness.values.size() != n || (!data.angle.values.empty() && data.angle.values.size() != n) ||
        (!data.lines.empty() && data.lines.size() != n)) {
        result.error = "the columns have different lengths";
        return result;
    }
    std::vector<FreeColumn> freeColumns;
    if (free.diameter) freeColumns.push_back({Quantity::diameter, &data.diameter});
    if (free.thickness) freeColumns.push_back({Quantity::thickness, &data.thickness});
    if (free.weight) freeColumns.push_back({Quantity::weight, &data.weight});
    const Eigen::Index p = static_cast<Eigen::Index>(freeColumns.size());
    const std::size_t unknowns = 1 + freeColumns.size();
    if (n == 0) {
        result.error = "no usable rows";
        return result;
    }
    if (n < unknowns) {
        result.error = std::to_string(n) + (n == 1 ? " row is" : " rows are") + " too few to fit " +
                       std::to_string(unknowns) + " unknowns (K and the " + NameList(freeColumns) +
                       (p == 1 ? " exponent)" : " exponents)");
        return result;
    }

    // Each row of the least squares: [1, the free quantities' logs (weight
    // negated, so every coefficient is its exponent), what ln V keeps after
    // the fixed terms]. Rows are taken a block at a time into the triangle R
    // of a QR decomposition of all rows so far, so no n-row matrix is held.
    const LogReader reader(data, options.settings.kConvention);
    const auto fillRow = [&](std::size_t i, auto&& row, double& lnV) {
        const RowLogs l = reader.At(i);
        double rest = l.strike + given.obliquity * l.cosine;
        Eigen::Index j = 0;
        row(j++) = 1;
        if (free.diameter) row(j++) = l.diameter; else rest -= given.diameter * l.diameter;
        if (free.thickness) row(j++) = l.thickness; else rest -= given.thickness * l.thickness;
        if (free.weight) row(j++) = -l.weight; else rest += given.weight * l.weight;
        row(j) = rest;
        lnV = l.strike;
    };
    const Eigen::Index cols = p + 2;
    constexpr Eigen::Index kBlock = 4096;
    Eigen::MatrixXd stack(cols + kBlock, cols);
    Eigen::HouseholderQR<Eigen::MatrixXd> qr;
    Eigen::Index held = 0;  // rows of R at the top of `stack`
    Eigen::VectorXd low = Eigen::VectorXd::Constant(cols, std::numeric_limits<double>::infinity());
    Eigen::VectorXd high = -low;
    long double lnVSum = 0;
    for (std::size_t start = 0; start < n; start += kBlock) {
        const Eigen::Index rows = static_cast<Eigen::Index>(std::min<std::size_t>(kBlock, n - start));
        for (Eigen::Index i = 0; i < rows; ++i) {
            double lnV = 0;
            auto row = stack.row(held + i);
            fillRow(start + static_cast<std::size_t>(i), row, lnV);
            lnVSum += lnV;
        }
        const auto block = stack.middleRows(held, rows);
        low = low.cwiseMin(block.colwise().minCoeff().transpose());
        high = high.cwiseMax(block.colwise().maxCoeff().transpose());
        qr.compute(stack.topRows(held + rows));
        held = std::min(held + rows, cols);
        stack.topRows(held) = qr.matrixQR().topRows(held).triangularView<Eigen::Upper>();
    }
    Eigen::MatrixXd r = Eigen::MatrixXd::Zero(cols, cols);
    r.topRows(held) = stack.topRows(held);

    for (Eigen::Index j = 0; j < p; ++j) {
        if (high(j + 1) - low(j + 1) > kNoSpread) continue;
        const FitColumn& c = *freeColumns[static_cast<std::size_t>(j)].column;
        result.error = "every " + std::string(Info(freeColumns[static_cast<std::size_t>(j)].quantity).name) +
                       " is equal (" + ShortestDecimal(c.values[0]) +
                       (c.unit == Unit::none ? "" : " " + std::string(Info(c.unit).symbol)) +
                       "): its exponent cannot be fitted";
        return result;
    }
    // R's columns have the lengths of the design's; scaled to length 1, a
    // small pivot means the free quantities move together.
    const Eigen::MatrixXd design = r.topLeftCorner(p + 1, p + 1);
    const Eigen::VectorXd scale = design.colwise().norm().transpose();
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> solver(design * scale.cwiseInverse().asDiagonal());
    solver.setThreshold(kRankThreshold);
    if (solver.rank() < p + 1) {
        result.error = "the " + NameList(freeColumns) +
                       " vary together in this data: their exponents cannot be told apart";
        return result;
    }
    const Eigen::VectorXd coefficient = solver.solve(r.col(p + 1).head(p + 1)).cwiseQuotient(scale);
    for (Eigen::Index j = 0; j < p; ++j) {
        const double c = coefficient(j + 1);
        switch (freeColumns[static_cast<std::size_t>(j)].quantity) {
            case Quantity::diameter: result.exponents.diameter = c; break;
            case Quantity::thickness: result.exponents.thickness = c; break;
            default: result.exponents.weight = c; break;
        }
    }
    result.kfactor = std::exp(coefficient(0));

    // The residuals, row by row: their sizes, and the worst.
    const double lnVMean = static_cast<double>(lnVSum / static_cast<long double>(n));
    Eigen::VectorXd row(cols);
    double rss = 0, tss = 0, worstSize = -1;
    std::size_t worst = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double lnV = 0;
        fillRow(i, row, lnV);
        const double residual = row(p + 1) - row.head(p + 1).dot(coefficient);
        rss += residual * residual;
        tss += (lnV - lnVMean) * (lnV - lnVMean);
        const double relative = std::expm1(residual);
        if (std::fabs(relative) > worstSize) {
            worstSize = std::fabs(relative);
            worst = i;
            result.worstRelativeResidual = relative;
        }
    }
    result.rowsUsed = static_cast<std::int64_t>(n);
    result.rmsLogResidual = std::sqrt(rss / static_cast<double>(n));
    result.rSquared = tss > 0 ? 1 - rss / tss : std::numeric_limits<double>::quiet_NaN();
    result.residualScale = n > unknowns ? std::sqrt(rss / static_cast<double>(n - unknowns)) : 0;
    result.worstLine = LineOf(data, worst);

    // The covariance of the coefficients, s²·(XᵀX)⁻¹ = s²·R⁻¹R⁻ᵀ with R the
    // triangle of the design's QR, and Student's t for the 95% intervals.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::size_t spare = n - unknowns;
    Eigen::VectorXd standardError = Eigen::VectorXd::Constant(p + 1, nan);
    double t = nan;
    if (spare > 0) {
        const Eigen::MatrixXd inverse = r.topLeftCorner(p + 1, p + 1).triangularView<Eigen::Upper>().solve(
            Eigen::MatrixXd::Identity(p + 1, p + 1));
        const double variance = rss / static_cast<double>(spare);
        standardError = (inverse.rowwise().squaredNorm() * variance).cwiseSqrt();
        t = boost::math::quantile(boost::math::students_t(static_cast<double>(spare)), 0.975);
    }
    const auto interval = [&](double value, double se) { return FitUncertainty{se, value - t * se, value + t * se}; };
    const double lnK = coefficient(0), seLnK = standardError(0);
    result.kfactorUncertainty = {result.kfactor * seLnK, std::exp(lnK - t * seLnK), std::exp(lnK + t * seLnK)};
    result.diameterUncertainty = {0, result.exponents.diameter, result.exponents.diameter};
    result.thicknessUncertainty = {0, result.exponents.thickness, result.exponents.thickness};
    result.weightUncertainty = {0, result.exponents.weight, result.exponents.weight};
    for (Eigen::Index j = 0; j < p; ++j) {
        const double c = coefficient(j + 1), se = standardError(j + 1);
        switch (freeColumns[static_cast<std::size_t>(j)].quantity) {
            case Quantity::diameter: result.diameterUncertainty = interval(c, se); break;
            case Quantity::thickness: result.thicknessUncertainty = interval(c, se); break;
            default: result.weightUncertainty = interval(c, se); break;
        }
    }
    return result;
}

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
        row.model = row.observed * std::exp(-r);
        row.relative = std::expm1(r);
        row.outlier = result.residualScale > 0 && std::fabs(r) / result.residualScale > kOutlierLimit;
        onRow(row);
    }
}

bool FitTable::ReadHeader(std::span<const std::string_view> cells, std::string& error) {
    const std::optional<QuantityColumns> columns = FindQuantityColumns(cells, units_, error);
    if (!columns) return false;
    for (std::size_t k = 0; k < kObserved.size(); ++k) {
        const std::optional<QuantityColumn>& column = (*columns)[Index(kObserved[k])];
        if (column) {
            cell_[k] = column->cell;
            unit_[k] = column->unit;
            continue;
        }
        if (kObserved[k] == Quantity::angle) continue;
        const std::string_view name = Info(kObserved[k]).name;
        error = "no " + std::string(name) + " column (" + ColumnNamesFor(kObserved[k]) + ")";
        return false;
    }
    return true;
}

std::string FitTable::AddRow(std::span<const std::string_view> cells, std::int64_t line) {
    std::array<double, 5> row{};
    for (std::size_t k = 0; k < kObserved.size(); ++k) {
        if (!cell_[k]) continue;
        const std::string_view name = Info(kObserved[k]).name;
        if (*cell_[k] >= cells.size()) return "no " + std::string(name) + " cell";
        const std::string_view cell = TrimBlanks(cells[*cell_[k]]);
        if (cell.empty()) return "empty " + std::string(name);
        const std::optional<double> number = ParseNumber(cell);
        if (!number) return std::string(name) + " '" + std::string(cell) + "' is not a number";
        const Measure measure{*number, unit_[k]};
        if (!PhysicalFault(kObserved[k], measure).empty()) return InvalidMessage(kObserved[k], measure);
        // The fit takes logarithms in a K convention's units: a value that
        // leaves the double's range there would spoil every row's sums.
        // (An angle's cosine is what it takes, and any valid angle has one.)
        const Kind kind = Info(kObserved[k]).kind;
        for (const UnitSystem convention : {UnitSystem::metric, UnitSystem::imperial}) {
            if (kind == Kind::angle) break;
            const double inRelation =
                static_cast<double>(*number * ConversionFactor(unit_[k], RelationUnit(kind, convention)));
            if (!std::isfinite(std::log(inRelation)))
                return std::string(name) + " " + std::string(cell) + " " + std::string(Info(unit_[k]).symbol) +
                       " is beyond the range whose logarithm a fit can take";
        }
        row[k] = *number;
    }
    for (std::size_t k = 0; k < kObserved.size(); ++k)
        if (cell_[k]) values_[k].push_back(row[k]);
    lines_.push_back(line);
    return {};
}

FitData FitTable::Data() const {
    const auto column = [&](std::size_t k) { return FitColumn{values_[k], unit_[k]}; };
    FitData data{column(0), column(1), column(2), column(3), column(4), lines_};
    return data;
}

}  // namespace demarre::engine
