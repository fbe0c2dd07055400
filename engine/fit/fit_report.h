#pragma once
// A fit written out, the same bytes wherever it is written from: the report
// `demarre-cli fit` prints (text or JSON), the residual table of its
// --residuals, and the one-row table `demarre-cli run --table fit` writes.
// The workbench's Fit tab shows and exports these too.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/fit/fit.h"

namespace demarre::engine {

// "kfactor 2419.2 (metric K: dm, kg, m/s)" and under it "  standard error
// 12.1, 95% interval 2394.1 to 2444.6", the exponents each marked fitted
// (with their uncertainty under them) or fixed, rows used and skipped, rms,
// R² and the worst row. Numbers have `digits` significant digits (six
// without).
std::string FitReportText(const FitResult& result, const FitOptions& options, std::int64_t skipped,
                          std::optional<int> digits = std::nullopt);

// The same as one JSON object on one line.
std::string FitReportJson(const FitResult& result, const FitOptions& options, std::int64_t skipped);

// The same as CSV: a header of the JSON's keys (the exponents as
// diameter_exponent and so on, with diameter_fitted and so on beside them)
// and one row.
std::string FitReportCsv(const FitResult& result, const FitOptions& options, std::int64_t skipped);

// The residual table: its header line, then one line per row.
inline constexpr std::string_view kFitResidualHeader =
    "line,strike_observed,strike_model,relative_residual,outlier\n";
void AppendFitResidual(const FitResidual& row, std::string& out);

}  // namespace demarre::engine
