#pragma once
// Fitting K (and, if asked, the exponents on diameter, thickness and weight)
// to observed strike velocities, by least squares on ln V:
//
//     ln V = ln K + D·ln d + B·ln b − M·ln m − A·ln cos θ
//
// with d, b, m, V in the units of the K convention. With every exponent
// fixed, ln K is the mean of what the fixed terms leave of ln V (closed
// form); with free exponents it is a linear least squares in log space,
// solved by a column-pivoting Householder QR (Eigen), which also tells when
// the data cannot fix the exponents.
//
//   CSV header --(FitTable::ReadHeader)--> which cell holds what, in which unit
//   CSV cells  --(FitTable::AddRow)-->     columns of numbers, or why a row is skipped
//   FitData    --(Fit)-->                  K, exponents, quality, worst row
//   FitData    --(ForEachResidual)-->      each row's observed and modelled strike
//
// No I/O here: the caller reads the file and reports skipped rows.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/relation.h"
#include "engine/core/units.h"
#include "quantity/quantities.h"

namespace demarre::engine {

// Which exponents the fit determines; the others keep their given values.
struct FreeExponents {
    bool diameter = false;
    bool thickness = false;
    bool weight = false;
    int Count() const { return int{diameter} + int{thickness} + int{weight}; }
};

// Reads a comma-separated list of diameter, thickness and weight (any case;
// an empty list frees none). On failure sets `error`.
std::optional<FreeExponents> ParseFreeExponents(std::string_view text, std::string& error);

// One column of observations: numbers in one unit.
struct FitColumn {
    std::span<const double> values;
    Unit unit = Unit::none;
};

// The observations, one entry per row in each column. An empty angle column
// means 0° throughout. `lines` (optional) numbers the rows in reports, as
// their lines in a file; without it rows are numbered from 1.
struct FitData {
    FitColumn diameter, weight, angle, thickness, strike;
    std::span<const std::int64_t> lines;
    std::size_t Rows() const { return strike.values.size(); }
};

struct FitOptions {
    // The K convention and the exponents; the free ones are starting points
    // only in name: their values here are ignored.
    Settings settings;
    FreeExponents free;
};

// A fitted parameter's uncertainty: its standard error and 95% confidence
// interval, from the least-squares covariance s²·(XᵀX)⁻¹ of the log-space
// fit (s² = RSS / (rows − unknowns)) and Student's t with rows − unknowns
// degrees of freedom. K is fitted as ln K: its interval is exp(ln K ± t·se)
// and its standard error K·se(ln K). NaN where there is no spare row to
// tell (as many rows as unknowns); zero for a fixed exponent.
struct FitUncertainty {
    double standardError = 0;
    double low = 0;  // the 95% interval
    double high = 0;
};

struct FitResult {
    std::string error;    // empty on success; otherwise why there is no fit
    double kfactor = 0;   // in settings.kConvention
    Exponents exponents;  // fitted where free, as given elsewhere
    std::int64_t rowsUsed = 0;
    double rmsLogResidual = 0;         // sqrt(mean of (ln V observed − ln V model)²)
    double rSquared = 0;               // of ln V; NaN when ln V does not vary
    double residualScale = 0;          // sqrt(RSS / (rows − unknowns)); 0 for an exact fit
    std::int64_t worstLine = 0;        // the row with the largest |relative residual|
    double worstRelativeResidual = 0;  // (observed − model) / model there
    // The uncertainties of K and of each exponent (fixed ones: zero, their
    // interval the value itself).
    FitUncertainty kfactorUncertainty, diameterUncertainty, thicknessUncertainty, weightUncertainty;
    bool Ok() const { return error.empty(); }
};

// One row of observations, each in its column's unit (FitUnits).
struct FitRow {
    double diameter = 0, weight = 0, angle = 0, thickness = 0, strike = 0;
    std::int64_t line = 0;  // numbers the row in reports
};

// A row as the least squares take it: the natural logarithms of its values
// in the units of the K convention (of the angle, ln cos θ), with its
// observed strike in its column's unit and its line. The logarithms are most
// of what a row costs once read, so a row kept in this form is given to the
// later passes (AddResidual, ResidualOf) without taking them again; it gives
// the very doubles the row itself would.
struct FitLogRow {
    double diameter = 0, weight = 0, cosine = 0, thickness = 0, strike = 0;
    double observed = 0;
    std::int64_t line = 0;
};

// The units of a table's columns; without an angle column every row is at 0°.
struct FitUnits {
    Unit diameter = Unit::millimetre, weight = Unit::kilogram, angle = Unit::degree,
         thickness = Unit::millimetre, strike = Unit::metre_per_second;
    bool hasAngle = false;
};

// Takes rows as a fit takes them (FitLogRow), in the units of `kConvention`;
// one reader may serve several threads at once.
class FitLogReader {
public:
    FitLogReader(const FitUnits& units, UnitSystem kConvention);
    FitLogRow Of(const FitRow& row) const;

private:
    bool hasAngle_;
    double diameter_, weight_, thickness_, strike_, angle_;
};

// The fit taken row by row, holding nothing per row, for tables too large to
// keep (`demarre-cli fit` streams its file through it):
//
//   every row --(Add)--> Solve --> every row again, in the same order --(AddResidual)--> Finish
//
// The least squares need the rows once; the residuals' sizes, R² and the
// worst row need the fitted coefficients, so a second pass. Fit() is this
// over rows held in memory, so the two give the very same doubles.
class FitAccumulator {
public:
    FitAccumulator(const FitUnits& units, const FitOptions& options);
    ~FitAccumulator();
    FitAccumulator(const FitAccumulator&) = delete;
    FitAccumulator& operator=(const FitAccumulator&) = delete;

    void Add(const FitRow& row);
    // The same, with the row already taken (FitLogReader(units,
    // options.settings.kConvention).Of(row), on any thread): the very doubles.
    void Add(const FitRow& row, const FitLogRow& taken);
    // The same for any row but the first, by its logarithms alone: of the
    // rows as read only the first is kept (to name a value that never varies).
    void Add(const FitLogRow& taken);
    std::int64_t Rows() const;
    // After the first pass: false, with Result().error saying why, when
    // there is no fit (as Fit fails).
    bool Solve();
    void AddResidual(const FitRow& row);
    void AddResidual(const FitLogRow& row);
    std::int64_t ResidualRows() const;

    // The second pass in parts, for several threads: rows are summed in
    // parts of kResidualPart rows, in order, and the parts' sums added in
    // order, so the sums are the same doubles however the parts are shared
    // out (AddResidual makes the same parts one row at a time).
    static constexpr std::size_t kResidualPart = 16384;
    struct ResidualPart {
        double rss = 0, tss = 0;
        double worstSize = -1, worstRelative = 0;
        std::int64_t worstLine = 0;
        std::size_t rows = 0;
    };
    // The part of these rows (at most kResidualPart), after Solve; safe to
    // call on several threads at once.
    ResidualPart ResidualsOf(std::span<const FitLogRow> rows) const;
    // Adds the parts in order: each whole but the last, and none after a
    // row given to AddResidual that did not complete a part.
    void AddResiduals(const ResidualPart& part);
    // After the second pass: the whole result.
    FitResult Finish();
    const FitResult& Result() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Fits the data. Fails (FitResult::error) with no rows, fewer rows than
// unknowns (K and each free exponent), a free quantity that never varies,
// or free quantities that vary together so the data cannot tell their
// exponents apart. The values must be physically valid (see PhysicalFault);
// FitTable only keeps such rows.
FitResult Fit(const FitData& data, const FitOptions& options);

// One row of the residual table.
struct FitResidual {
    std::int64_t line = 0;
    double observed = 0;   // strike, in the strike column's unit
    double model = 0;      // the fitted relation's strike, same unit
    double relative = 0;   // (observed − model) / model
    bool outlier = false;  // |log residual| / residualScale > 3
};

// One row's residual under a successful fit.
FitResidual ResidualOf(const FitRow& row, const FitUnits& units, const FitOptions& options,
                       const FitResult& result);
// The same for a row as the fit took it (FitAccumulator::Add).
FitResidual ResidualOf(const FitLogRow& row, const FitResult& result);

// Hands every row's residual to `onRow`, in order, for a successful fit.
void ForEachResidual(const FitData& data, const FitOptions& options, const FitResult& result,
                     const std::function<void(const FitResidual&)>& onRow);

// Storage for columns of millions of numbers: large blocks are aligned and
// marked for transparent huge pages, which spares the kernel a page fault per
// 4 KiB as a column fills.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* memory, std::size_t bytes);
template <typename T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { FreeLarge(p, n * sizeof(T)); }
    bool operator==(const LargeAllocator&) const { return true; }
};

// Gathers fit observations from CSV cells. Columns are found by name in any
// case (diameter, weight, angle, thickness, strike), each bare or with a unit
// suffix (`diameter_mm`, `strike_ft_s`, the suffixes of UnitByColumnSuffix);
// a bare name takes the default unit of the unit system. The angle column may
// be absent (0°); other columns are ignored.
class FitTable {
public:
    explicit FitTable(UnitSystem units) : units_(units) {}

    // Reads the header; false with `error` set when a needed column is
    // missing or a quantity has two columns.
    bool ReadHeader(std::span<const std::string_view> cells, std::string& error);

    // Adds one data row found on `line`. Returns empty when kept, otherwise
    // why it was skipped (an empty cell, a cell that is not a number, a value
    // that fails its physical check). Blanks around a number are allowed.
    std::string AddRow(std::span<const std::string_view> cells, std::int64_t line);

    // Reads one data row into `row` without keeping it: empty when usable,
    // otherwise why the row is skipped (as AddRow).
    std::string ReadRow(std::span<const std::string_view> cells, std::int64_t line,
                        FitRow& row) const;
    // The units of the columns the header named.
    FitUnits Units() const;

    // The rows kept so far; valid until the next AddRow.
    FitData Data() const;
    std::int64_t RowsKept() const { return static_cast<std::int64_t>(lines_.size()); }

private:
    // The five observed quantities, in FitData's order.
    static constexpr std::array<Quantity, 5> kObserved = {Quantity::diameter, Quantity::weight,
                                                          Quantity::angle, Quantity::thickness,
                                                          Quantity::strike};
    UnitSystem units_;
    std::array<std::optional<std::size_t>, 5> cell_;  // which cell holds each observed quantity
    std::array<Unit, 5> unit_{};
    // From each column's unit to its relation unit in the metric and the
    // imperial K convention, found with the header rather than per cell.
    std::array<std::array<long double, 2>, 5> toRelation_{};
    // Values in [low, high) pass every check above, found with the header:
    // most cells are settled by two comparisons. Values outside it are
    // checked in full (a column with no such range has low > high).
    std::array<double, 5> surelyValidLow_{}, surelyValidHigh_{};
    std::array<std::vector<double, LargeAllocator<double>>, 5> values_;
    std::vector<std::int64_t, LargeAllocator<std::int64_t>> lines_;
};

}  // namespace demarre::engine
