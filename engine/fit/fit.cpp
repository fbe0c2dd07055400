#include "engine/fit/fit.h"

#include <sys/mman.h>

#include <Eigen/Dense>
#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

#include "engine/core/columns.h"
#include "engine/core/shortest.h"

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

// Student's t for the 95% intervals. Boost.Math works a double out in long
// double by default, which in WebAssembly is binary128 in software, whose
// series made an eighth of the web page's WebAssembly: there it is worked out
// in double, within a few units in the last place of the long double answer
// (the page's About tab states what that moves). Elsewhere it stays in long
// double, as demarre-cli's answers always were.
#ifdef __EMSCRIPTEN__
// Boost.Math's own calls inside the quantile pass on this policy with both
// promotions off, in this order: the same type, so one copy of each.
using TPolicy = boost::math::policies::policy<boost::math::policies::promote_float<false>,
                                              boost::math::policies::promote_double<false>>;
#else
using TPolicy = boost::math::policies::policy<>;
#endif

double StudentT975(double degreesOfFreedom) {
    return boost::math::quantile(
        boost::math::students_t_distribution<double, TPolicy>(degreesOfFreedom), 0.975);
}

std::int64_t LineOf(const FitData& data, std::size_t i) {
    return data.lines.empty() ? static_cast<std::int64_t>(i) + 1 : data.lines[i];
}

// The free quantities, in the order of the design matrix's columns.
struct FreeColumn {
    Quantity quantity;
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

FitLogReader::FitLogReader(const FitUnits& units, UnitSystem kConvention)
    : hasAngle_(units.hasAngle) {
    const auto factor = [&](Unit unit, Kind kind) {
        return static_cast<double>(ConversionFactor(unit, RelationUnit(kind, kConvention)));
    };
    diameter_ = factor(units.diameter, Kind::length);
    weight_ = factor(units.weight, Kind::mass);
    thickness_ = factor(units.thickness, Kind::length);
    strike_ = factor(units.strike, Kind::speed);
    angle_ = hasAngle_ ? factor(units.angle, Kind::angle) : 0;
}

FitLogRow FitLogReader::Of(const FitRow& row) const {
    FitLogRow logs;
    logs.diameter = std::log(row.diameter * diameter_);
    logs.weight = std::log(row.weight * weight_);
    logs.thickness = std::log(row.thickness * thickness_);
    logs.strike = std::log(row.strike * strike_);
    logs.cosine = hasAngle_ ? std::log(std::cos(row.angle * angle_)) : 0;
    logs.observed = row.strike;
    logs.line = row.line;
    return logs;
}

void* AllocateLarge(std::size_t bytes) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (bytes < 2 * kHugePage) return ::operator new(bytes);
    void* memory = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    if (!memory) throw std::bad_alloc();
    ::madvise(memory, bytes, MADV_HUGEPAGE);  // advice only: without it, ordinary pages
    return memory;
}

void FreeLarge(void* memory, std::size_t bytes) {
    if (bytes < 2 * (std::size_t{2} << 20))
        ::operator delete(memory);
    else
        std::free(memory);
}

std::optional<FreeExponents> ParseFreeExponents(std::string_view text, std::string& error) {
    FreeExponents free;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string name = LowerAscii(TrimBlanks(text.substr(0, comma)));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (name == "diameter")
            free.diameter = true;
        else if (name == "thickness")
            free.thickness = true;
        else if (name == "weight")
            free.weight = true;
        else {
            error = "'" + name +
                    "' is not an exponent that can be fitted (diameter, thickness, weight)";
            return std::nullopt;
        }
    }
    return free;
}

// The rows of the least squares are taken a block at a time into the
// triangle R of a QR decomposition of all rows so far, so no n-row matrix is
// held: the fit's memory is the same for ten rows and for a billion.
struct FitAccumulator::State {
    static constexpr Eigen::Index kBlock = 4096;

    State(const FitUnits& units, const FitOptions& fitOptions)
        : options(fitOptions), reader(units, fitOptions.settings.kConvention) {
        const FreeExponents& free = options.free;
        if (free.diameter) freeColumns.push_back({Quantity::diameter});
        if (free.thickness) freeColumns.push_back({Quantity::thickness});
        if (free.weight) freeColumns.push_back({Quantity::weight});
        p = static_cast<Eigen::Index>(freeColumns.size());
        cols = p + 2;
        stack.resize(cols + kBlock, cols);
        lnVPending.resize(kBlock);
        low = Eigen::VectorXd::Constant(cols, std::numeric_limits<double>::infinity());
        high = -low;
        result.exponents = options.settings.exponents;
        unitOf = {units.diameter, units.thickness, units.weight};
    }

    // Each row of the least squares: [1, the free quantities' logs (weight
    // negated, so every coefficient is its exponent), what ln V keeps after
    // the fixed terms].
    template <typename Row>
    void FillRow(const FitLogRow& l, Row&& row, double& lnV) const {
        const Exponents& given = options.settings.exponents;
        const FreeExponents& free = options.free;
        double rest = l.strike + given.obliquity * l.cosine;
        Eigen::Index j = 0;
        row(j++) = 1;
        if (free.diameter)
            row(j++) = l.diameter;
        else
            rest -= given.diameter * l.diameter;
        if (free.thickness)
            row(j++) = l.thickness;
        else
            rest -= given.thickness * l.thickness;
        if (free.weight)
            row(j++) = -l.weight;
        else
            rest += given.weight * l.weight;
        row(j) = rest;
        lnV = l.strike;
    }

    void Flush() {
        if (pending == 0) return;
        // Summed here rather than row by row: a long double held in a
        // register between rows, not stored and loaded back for each.
        long double sum = lnVSum;
        for (Eigen::Index i = 0; i < pending; ++i) sum += lnVPending[static_cast<std::size_t>(i)];
        lnVSum = sum;
        const auto block = stack.middleRows(held, pending);
        low = low.cwiseMin(block.colwise().minCoeff().transpose());
        high = high.cwiseMax(block.colwise().maxCoeff().transpose());
        // Decomposed where the rows lie (no copy of the block): R comes out
        // on and above the diagonal of the top rows, the reflectors below it.
        Eigen::Ref<Eigen::MatrixXd> rows = stack.topRows(held + pending);
        const Eigen::HouseholderQR<Eigen::Ref<Eigen::MatrixXd>> qr(rows);
        held = std::min(held + pending, cols);
        stack.topRows(held).triangularView<Eigen::StrictlyLower>().setZero();
        pending = 0;
    }

    // A row's part of the second pass's sums.
    void AddTo(ResidualPart& part, const FitLogRow& fitRow) const {
        std::array<double, 5> row;  // at most [1, three free logs, the rest]
        double lnV = 0;
        FillRow(
            fitRow, [&row](Eigen::Index j) -> double& { return row[j]; }, lnV);
        double model = 0;
        for (Eigen::Index j = 0; j <= p; ++j) model += row[j] * coefficient(j);
        const double residual = row[p + 1] - model;
        part.rss += residual * residual;
        part.tss += (lnV - lnVMean) * (lnV - lnVMean);
        ++part.rows;
        // |e^r − 1| is at most |r| + r² for |r| ≤ 1: a row that bound (with
        // room for rounding) puts below the worst so far cannot be the worst,
        // and most rows are spared the exponential.
        const double size = std::fabs(residual);
        if (size <= 1 && (size + residual * residual) * (1 + 1e-12) < part.worstSize) return;
        const double relative = std::expm1(residual);
        if (std::fabs(relative) > part.worstSize) {
            part.worstSize = std::fabs(relative);
            part.worstLine = fitRow.line;
            part.worstRelative = relative;
        }
    }

    FitOptions options;
    FitLogReader reader;
    std::vector<FreeColumn> freeColumns;
    std::array<Unit, 3> unitOf{};  // of diameter, thickness, weight
    Eigen::Index p = 0, cols = 0;
    Eigen::MatrixXd stack;
    Eigen::Index held = 0;     // rows of R at the top of `stack`
    Eigen::Index pending = 0;  // rows below them not yet taken in
    Eigen::VectorXd low, high;
    long double lnVSum = 0;          // of the rows taken in
    std::vector<double> lnVPending;  // of the rows not yet taken in
    std::size_t n = 0;
    FitRow first;
    Eigen::MatrixXd r;
    Eigen::VectorXd coefficient;
    // The second pass.
    double lnVMean = 0;
    ResidualPart summed, current;  // the whole parts so far; the one being filled
    FitResult result;
};

FitAccumulator::FitAccumulator(const FitUnits& units, const FitOptions& options)
    : state_(std::make_unique<State>(units, options)) {}

FitAccumulator::~FitAccumulator() = default;

void FitAccumulator::Add(const FitRow& fitRow) { Add(fitRow, state_->reader.Of(fitRow)); }

void FitAccumulator::Add(const FitRow& fitRow, const FitLogRow& taken) {
    if (state_->n == 0) state_->first = fitRow;
    Add(taken);
}

void FitAccumulator::Add(const FitLogRow& taken) {
    State& s = *state_;
    double lnV = 0;
    s.FillRow(taken, s.stack.row(s.held + s.pending), lnV);
    s.lnVPending[static_cast<std::size_t>(s.pending)] = lnV;
    ++s.n;
    if (++s.pending == State::kBlock) s.Flush();
}

std::int64_t FitAccumulator::Rows() const { return static_cast<std::int64_t>(state_->n); }

bool FitAccumulator::Solve() {
    State& s = *state_;
    FitResult& result = s.result;
    const std::size_t n = s.n;
    const Eigen::Index p = s.p;
    const std::size_t unknowns = 1 + s.freeColumns.size();
    if (n == 0) {
        result.error = "no usable rows";
        return false;
    }
    if (n < unknowns) {
        result.error = std::to_string(n) + (n == 1 ? " row is" : " rows are") + " too few to fit " +
                       std::to_string(unknowns) + " unknowns (K and the " +
                       NameList(s.freeColumns) + (p == 1 ? " exponent)" : " exponents)");
        return false;
    }
    s.Flush();
    s.r = Eigen::MatrixXd::Zero(s.cols, s.cols);
    s.r.topRows(s.held) = s.stack.topRows(s.held);
    const Eigen::MatrixXd& r = s.r;

    for (Eigen::Index j = 0; j < p; ++j) {
        if (s.high(j + 1) - s.low(j + 1) > kNoSpread) continue;
        const Quantity q = s.freeColumns[static_cast<std::size_t>(j)].quantity;
        const double value = q == Quantity::diameter    ? s.first.diameter
                             : q == Quantity::thickness ? s.first.thickness
                                                        : s.first.weight;
        const Unit unit = s.unitOf[q == Quantity::diameter ? 0 : q == Quantity::thickness ? 1 : 2];
        result.error = "every " + std::string(Info(q).name) + " is equal (" +
                       ShortestDecimal(value) +
                       (unit == Unit::none ? "" : " " + std::string(Info(unit).symbol)) +
                       "): its exponent cannot be fitted";
        return false;
    }
    // R's columns have the lengths of the design's; scaled to length 1, a
    // small pivot means the free quantities move together.
    const Eigen::MatrixXd design = r.topLeftCorner(p + 1, p + 1);
    const Eigen::VectorXd scale = design.colwise().norm().transpose();
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> solver(design * scale.cwiseInverse().asDiagonal());
    solver.setThreshold(kRankThreshold);
    if (solver.rank() < p + 1) {
        result.error = "the " + NameList(s.freeColumns) +
                       " vary together in this data: their exponents cannot be told apart";
        return false;
    }
    s.coefficient = solver.solve(r.col(p + 1).head(p + 1)).cwiseQuotient(scale);
    for (Eigen::Index j = 0; j < p; ++j) {
        const double c = s.coefficient(j + 1);
        switch (s.freeColumns[static_cast<std::size_t>(j)].quantity) {
            case Quantity::diameter:
                result.exponents.diameter = c;
                break;
            case Quantity::thickness:
                result.exponents.thickness = c;
                break;
            default:
                result.exponents.weight = c;
                break;
        }
    }
    result.kfactor = std::exp(s.coefficient(0));
    s.lnVMean = static_cast<double>(s.lnVSum / static_cast<long double>(n));
    return true;
}

void FitAccumulator::AddResidual(const FitRow& fitRow) { AddResidual(state_->reader.Of(fitRow)); }

void FitAccumulator::AddResidual(const FitLogRow& fitRow) {
    State& s = *state_;
    s.AddTo(s.current, fitRow);
    if (s.current.rows == kResidualPart) {
        AddResiduals(s.current);
        s.current = {};
    }
}

FitAccumulator::ResidualPart FitAccumulator::ResidualsOf(std::span<const FitLogRow> rows) const {
    const State& s = *state_;
    ResidualPart part;
    for (const FitLogRow& fitRow : rows) s.AddTo(part, fitRow);
    return part;
}

void FitAccumulator::AddResiduals(const ResidualPart& part) {
    ResidualPart& summed = state_->summed;
    summed.rss += part.rss;
    summed.tss += part.tss;
    summed.rows += part.rows;
    // Strictly greater: of equal sizes the first row stays the worst, as
    // within a part.
    if (part.worstSize > summed.worstSize) {
        summed.worstSize = part.worstSize;
        summed.worstLine = part.worstLine;
        summed.worstRelative = part.worstRelative;
    }
}

std::int64_t FitAccumulator::ResidualRows() const {
    return static_cast<std::int64_t>(state_->summed.rows + state_->current.rows);
}

const FitResult& FitAccumulator::Result() const { return state_->result; }

FitResult FitAccumulator::Finish() {
    State& s = *state_;
    FitResult& result = s.result;
    const std::size_t n = s.n;
    const Eigen::Index p = s.p;
    const std::size_t unknowns = 1 + s.freeColumns.size();
    if (s.current.rows > 0) {
        AddResiduals(s.current);
        s.current = {};
    }
    const double rss = s.summed.rss, tss = s.summed.tss;
    result.rowsUsed = static_cast<std::int64_t>(n);
    result.rmsLogResidual = std::sqrt(rss / static_cast<double>(n));
    result.rSquared = tss > 0 ? 1 - rss / tss : std::numeric_limits<double>::quiet_NaN();
    result.residualScale = n > unknowns ? std::sqrt(rss / static_cast<double>(n - unknowns)) : 0;
    result.worstLine = s.summed.worstLine;
    result.worstRelativeResidual = s.summed.worstRelative;

    // The covariance of the coefficients, s²·(XᵀX)⁻¹ = s²·R⁻¹R⁻ᵀ with R the
    // triangle of the design's QR, and Student's t for the 95% intervals.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::size_t spare = n - unknowns;
    Eigen::VectorXd standardError = Eigen::VectorXd::Constant(p + 1, nan);
    double t = nan;
    if (spare > 0) {
        const Eigen::MatrixXd inverse = s.r.topLeftCorner(p + 1, p + 1)
                                            .triangularView<Eigen::Upper>()
                                            .solve(Eigen::MatrixXd::Identity(p + 1, p + 1));
        const double variance = rss / static_cast<double>(spare);
        standardError = (inverse.rowwise().squaredNorm() * variance).cwiseSqrt();
        t = StudentT975(static_cast<double>(spare));
    }
    const auto interval = [&](double value, double se) {
        return FitUncertainty{se, value - t * se, value + t * se};
    };
    const double lnK = s.coefficient(0), seLnK = standardError(0);
    result.kfactorUncertainty = {result.kfactor * seLnK, std::exp(lnK - t * seLnK),
                                 std::exp(lnK + t * seLnK)};
    result.diameterUncertainty = {0, result.exponents.diameter, result.exponents.diameter};
    result.thicknessUncertainty = {0, result.exponents.thickness, result.exponents.thickness};
    result.weightUncertainty = {0, result.exponents.weight, result.exponents.weight};
    for (Eigen::Index j = 0; j < p; ++j) {
        const double c = s.coefficient(j + 1), se = standardError(j + 1);
        switch (s.freeColumns[static_cast<std::size_t>(j)].quantity) {
            case Quantity::diameter:
                result.diameterUncertainty = interval(c, se);
                break;
            case Quantity::thickness:
                result.thicknessUncertainty = interval(c, se);
                break;
            default:
                result.weightUncertainty = interval(c, se);
                break;
        }
    }
    return result;
}

namespace {

FitUnits UnitsOf(const FitData& data) {
    return {data.diameter.unit,  data.weight.unit, data.angle.unit,
            data.thickness.unit, data.strike.unit, !data.angle.values.empty()};
}

FitRow RowOf(const FitData& data, std::size_t i) {
    FitRow row;
    row.diameter = data.diameter.values[i];
    row.weight = data.weight.values[i];
    row.angle = data.angle.values.empty() ? 0 : data.angle.values[i];
    row.thickness = data.thickness.values[i];
    row.strike = data.strike.values[i];
    row.line = LineOf(data, i);
    return row;
}

}  // namespace

FitResult Fit(const FitData& data, const FitOptions& options) {
    const std::size_t n = data.Rows();
    if (data.diameter.values.size() != n || data.weight.values.size() != n ||
        data.thickness.values.size() != n ||
        (!data.angle.values.empty() && data.angle.values.size() != n) ||
        (!data.lines.empty() && data.lines.size() != n)) {
        FitResult result;
        result.exponents = options.settings.exponents;
        result.error = "the columns have different lengths";
        return result;
    }
    FitAccumulator fit(UnitsOf(data), options);
    for (std::size_t i = 0; i < n; ++i) fit.Add(RowOf(data, i));
    if (!fit.Solve()) return fit.Result();
    for (std::size_t i = 0; i < n; ++i) fit.AddResidual(RowOf(data, i));
    return fit.Finish();
}

FitResidual ResidualOf(const FitRow& fitRow, const FitUnits& units, const FitOptions& options,
                       const FitResult& result) {
    return ResidualOf(FitLogReader(units, options.settings.kConvention).Of(fitRow), result);
}

FitResidual ResidualOf(const FitLogRow& l, const FitResult& result) {
    const Exponents& e = result.exponents;
    const double lnK = std::log(result.kfactor);
    const double model = lnK + e.diameter * l.diameter + e.thickness * l.thickness -
                         e.weight * l.weight - e.obliquity * l.cosine;
    const double r = l.strike - model;
    FitResidual row;
    row.line = l.line;
    row.observed = l.observed;
    row.model = row.observed * std::exp(-r);
    row.relative = std::expm1(r);
    row.outlier = result.residualScale > 0 && std::fabs(r) / result.residualScale > kOutlierLimit;
    return row;
}

void ForEachResidual(const FitData& data, const FitOptions& options, const FitResult& result,
                     const std::function<void(const FitResidual&)>& onRow) {
    const FitLogReader reader(UnitsOf(data), options.settings.kConvention);
    for (std::size_t i = 0; i < data.Rows(); ++i)
        onRow(ResidualOf(reader.Of(RowOf(data, i)), result));
}

bool FitTable::ReadHeader(std::span<const std::string_view> cells, std::string& error) {
    const std::optional<QuantityColumns> columns = FindQuantityColumns(cells, units_, error);
    if (!columns) return false;
    for (std::size_t k = 0; k < kObserved.size(); ++k) {
        const std::optional<QuantityColumn>& column = (*columns)[Index(kObserved[k])];
        if (column) {
            cell_[k] = column->cell;
            unit_[k] = column->unit;
            const Kind kind = Info(kObserved[k]).kind;
            if (kind != Kind::angle) {
                // Positive values whose products with both factors stay
                // between a quarter of the least normal double and a
                // quarter of the largest: positive, finite, and finite in
                // either convention.
                surelyValidLow_[k] = 0;
                surelyValidHigh_[k] = std::numeric_limits<double>::infinity();
                for (const UnitSystem convention : {UnitSystem::metric, UnitSystem::imperial}) {
                    const long double factor =
                        ConversionFactor(unit_[k], RelationUnit(kind, convention));
                    toRelation_[k][convention == UnitSystem::metric ? 0 : 1] = factor;
                    surelyValidLow_[k] = std::max(
                        surelyValidLow_[k],
                        static_cast<double>(4 * std::numeric_limits<double>::min() / factor));
                    surelyValidHigh_[k] = std::min(
                        surelyValidHigh_[k],
                        static_cast<double>(std::numeric_limits<double>::max() / 4 / factor));
                }
            } else if (unit_[k] == Unit::degree) {
                surelyValidLow_[k] = 0;  // the angle's own bounds
                surelyValidHigh_[k] = 90;
            } else {
                surelyValidLow_[k] = 1;  // none: every value checked in full
                surelyValidHigh_[k] = 0;
            }
            continue;
        }
        if (kObserved[k] == Quantity::angle) continue;
        const std::string_view name = Info(kObserved[k]).name;
        error = "no " + std::string(name) + " column (" + ColumnNamesFor(kObserved[k]) + ")";
        return false;
    }
    return true;
}

std::string FitTable::ReadRow(std::span<const std::string_view> cells, std::int64_t line,
                              FitRow& out) const {
    std::array<double, 5> row{};
    for (std::size_t k = 0; k < kObserved.size(); ++k) {
        if (!cell_[k]) continue;
        const auto name = [k] { return std::string(Info(kObserved[k]).name); };
        if (*cell_[k] >= cells.size()) return "no " + name() + " cell";
        const std::string_view cell = TrimBlanks(cells[*cell_[k]]);
        if (cell.empty()) return "empty " + name();
        // Most cells are short decimals, read at once; ParseNumber reads the rest.
        double value = 0;
        const std::optional<double> number =
            ReadShortDecimal(cell.data(), cell.data() + cell.size(), value) ? value
                                                                            : ParseNumber(cell);
        if (!number) return name() + " '" + std::string(cell) + "' is not a number";
        if (*number >= surelyValidLow_[k] && *number < surelyValidHigh_[k]) {
            row[k] = *number;
            continue;
        }
        const Measure measure{*number, unit_[k]};
        if (!PhysicalFault(kObserved[k], measure).empty())
            return InvalidMessage(kObserved[k], measure);
        // The fit takes logarithms in a K convention's units: a value that
        // leaves the double's range there would spoil every row's sums.
        // (An angle's cosine is what it takes, and any valid angle has one.)
        // A double's logarithm is finite exactly when the double is above 0
        // and finite, which is cheaper to ask than to take the logarithm.
        for (std::size_t c = 0; c < 2 && kObserved[k] != Quantity::angle; ++c) {
            const double inRelation = static_cast<double>(*number * toRelation_[k][c]);
            if (!(inRelation > 0 && std::isfinite(inRelation)))
                return name() + " " + std::string(cell) + " " + std::string(Info(unit_[k]).symbol) +
                       " is beyond the range whose logarithm a fit can take";
        }
        row[k] = *number;
    }
    out = {row[0], row[1], row[2], row[3], row[4], line};
    return {};
}

std::string FitTable::AddRow(std::span<const std::string_view> cells, std::int64_t line) {
    FitRow row;
    std::string why = ReadRow(cells, line, row);
    if (!why.empty()) return why;
    const std::array<double, 5> values = {row.diameter, row.weight, row.angle, row.thickness,
                                          row.strike};
    for (std::size_t k = 0; k < kObserved.size(); ++k)
        if (cell_[k]) values_[k].push_back(values[k]);
    lines_.push_back(line);
    return {};
}

FitUnits FitTable::Units() const {
    return {unit_[0], unit_[1], cell_[2] ? unit_[2] : Unit::degree,
            unit_[3], unit_[4], cell_[2].has_value()};
}

FitData FitTable::Data() const {
    const auto column = [&](std::size_t k) { return FitColumn{values_[k], unit_[k]}; };
    FitData data{column(0), column(1), column(2), column(3), column(4), lines_};
    return data;
}

}  // namespace demarre::engine
