/*
 * Formats one FitResult as text, as JSON or as a two-line CSV, and residual rows one at a time.
 * The text takes its numbers from NumberText with the caller's digits, while JSON and CSV go
 * through Number, which puts null or an empty cell for a value that is not finite. A standard
 * error that is not finite marks an uncertainty as unknown, and all three forms then leave out its
 * interval too. Nothing is kept between calls.
 */
#include "engine/fit/fit_report.h"

#include <cmath>

#include "engine/core/k_convention.h"
#include "engine/core/relation.h"
#include "engine/core/units.h"

namespace demarre::engine {
namespace {

// JSON's and the CSV's numbers: no value where there is none.
std::string Number(double value, const char* none) {
    // NaN and the infinities are all treated as missing, since JSON has no literal for them.
    return std::isfinite(value) ? ShortestDecimal(value) : none;
}

// The line under a fitted parameter: "  standard error 0.0123, 95% interval
// 0.476 to 0.524", or where there is no spare row to tell, "  no standard
// error (no more rows than unknowns)".
std::string UncertaintyText(const FitUncertainty& u, std::optional<int> digits) {
    // The standard error alone decides; low and high are not tested, so they must be usable
    // whenever it is finite.
    if (!std::isfinite(u.standardError))
        return "\n  no standard error (no more rows than unknowns)";
    const auto number = [&](double x) { return NumberText(x, digits, 6); };
    // The text starts with a line break and ends without one: it hangs under the caller's line,
    // and the caller closes it.
    return "\n  standard error " + number(u.standardError) + ", 95% interval " + number(u.low) +
           " to " + number(u.high);
}

// A fixed exponent gives one line and `u` is not read; a fitted one gives a second line from
// UncertaintyText. The parentheses around the choice are needed because + binds tighter than ?:.
std::string Marked(const char* name, double value, bool fitted, const FitUncertainty& u,
                   std::optional<int> digits) {
    return std::string(name) + " exponent " + NumberText(value, digits, 6) +
           (fitted ? " (fitted)" + UncertaintyText(u, digits) : " (fixed)") + "\n";
}

}  // namespace

std::string FitReportText(const FitResult& r, const FitOptions& o, std::int64_t skipped,
                          std::optional<int> digits) {
    const auto number = [&](double x) { return NumberText(x, digits, 6); };
    // The kfactor carries no fitted or fixed mark and always gets its uncertainty line.
    std::string out = "kfactor " + number(r.kfactor) + " (" +
                      KConventionLabel(o.settings.kConvention) + ")" +
                      UncertaintyText(r.kfactorUncertainty, digits) + "\n";
    out += Marked("diameter", r.exponents.diameter, o.free.diameter, r.diameterUncertainty, digits);
    out += Marked("thickness", r.exponents.thickness, o.free.thickness, r.thicknessUncertainty,
                  digits);
    out += Marked("weight", r.exponents.weight, o.free.weight, r.weightUncertainty, digits);
    // Always printed as fixed, so the empty uncertainty passed here is never looked at.
    out += Marked("obliquity", r.exponents.obliquity, false, {}, digits);
    // The skipped count comes from the caller, who has to tally the onSkip calls or their like; it
    // is not taken from the result.
    out +=
        "rows used " + std::to_string(r.rowsUsed) + ", skipped " + std::to_string(skipped) + "\n";
    out += "rms log residual " + number(r.rmsLogResidual) + "\n";
    // Tested here so that the reader sees words in place of a NaN or an infinity.
    out += "R² of ln V " +
           (std::isfinite(r.rSquared) ? number(r.rSquared) : "undefined (V never varies)") + "\n";
    out += "worst row: line " + std::to_string(r.worstLine) + ", relative residual " +
           number(r.worstRelativeResidual) + "\n";
    return out;
}

std::string FitReportJson(const FitResult& r, const FitOptions& o, std::int64_t skipped) {
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    const auto number = [](double value) { return Number(value, "null"); };
    // An unknown interval is a single null, not a pair of nulls; a known one is a pair such as
    // [0.476, 0.524].
    const auto interval = [&](const FitUncertainty& u) {
        return std::isfinite(u.standardError) ? "[" + number(u.low) + ", " + number(u.high) + "]"
                                              : std::string("null");
    };
    // The object is joined by hand and nothing is escaped, so the convention's Name must hold no
    // quote or backslash. The obliquity exponent stands outside "exponents" and has no entry under
    // "fitted".
    return "{\"kfactor\": " + number(r.kfactor) + ", \"k_convention\": \"" +
           std::string(Name(o.settings.kConvention)) +
           "\", \"exponents\": {\"diameter\": " + number(r.exponents.diameter) +
           ", \"thickness\": " + number(r.exponents.thickness) +
           ", \"weight\": " + number(r.exponents.weight) +
           "}, \"obliquity_exponent\": " + number(r.exponents.obliquity) +
           ", \"fitted\": {\"diameter\": " + flag(o.free.diameter) +
           ", \"thickness\": " + flag(o.free.thickness) + ", \"weight\": " + flag(o.free.weight) +
           "}, \"rows_used\": " + std::to_string(r.rowsUsed) +
           ", \"rows_skipped\": " + std::to_string(skipped) +
           ", \"rms_log_residual\": " + number(r.rmsLogResidual) +
           ", \"r_squared\": " + number(r.rSquared) +
           ", \"worst_line\": " + std::to_string(r.worstLine) +
           ", \"worst_relative_residual\": " + number(r.worstRelativeResidual) +
           ", \"kfactor_standard_error\": " + number(r.kfactorUncertainty.standardError) +
           ", \"kfactor_ci95\": " + interval(r.kfactorUncertainty) +
           ", \"exponents_standard_error\": {\"diameter\": " +
           number(r.diameterUncertainty.standardError) +
           ", \"thickness\": " + number(r.thicknessUncertainty.standardError) +
           ", \"weight\": " + number(r.weightUncertainty.standardError) +
           "}, \"exponents_ci95\": {\"diameter\": " + interval(r.diameterUncertainty) +
           ", \"thickness\": " + interval(r.thicknessUncertainty) +
           ", \"weight\": " + interval(r.weightUncertainty) + "}}\n";
}

std::string FitReportCsv(const FitResult& r, const FitOptions& o, std::int64_t skipped) {
    // flag and number each bring the comma after their cell, so they can be chained with nothing
    // between them.
    const auto flag = [](bool b) { return b ? "true," : "false,"; };
    const auto number = [](double value) { return Number(value, "") + ","; };
    // ",se,low,high", empty cells where there is none.
    const auto uncertainty = [](const FitUncertainty& u) {
        // Here the commas come before the cells, so the row can end on an uncertainty without a
        // stray comma. An unknown one gives ",,,", which is three empty cells and keeps the later
        // columns in place.
        const bool known = std::isfinite(u.standardError);
        return "," + Number(u.standardError, "") + "," + (known ? Number(u.low, "") : "") + "," +
               (known ? Number(u.high, "") : "");
    };
    // The header and the row must keep the same order: 15 cells up to worst_relative_residual,
    // then three for each of four uncertainties, 27 in all. worst_relative_residual uses Number
    // directly because the uncertainty after it brings its own leading comma. A new column has to
    // be added at the same place in both.
    return "kfactor,k_convention,diameter_exponent,diameter_fitted,thickness_exponent,thickness_"
           "fitted,"
           "weight_exponent,weight_fitted,obliquity_exponent,rows_used,rows_skipped,rms_log_"
           "residual,"
           "r_squared,worst_line,worst_relative_residual,kfactor_standard_error,kfactor_ci95_low,"
           "kfactor_ci95_high,diameter_exponent_standard_error,diameter_exponent_ci95_low,"
           "diameter_exponent_ci95_high,thickness_exponent_standard_error,thickness_exponent_ci95_"
           "low,"
           "thickness_exponent_ci95_high,weight_exponent_standard_error,weight_exponent_ci95_low,"
           "weight_exponent_ci95_high\n" +
           number(r.kfactor) + std::string(Name(o.settings.kConvention)) + "," +
           number(r.exponents.diameter) + flag(o.free.diameter) + number(r.exponents.thickness) +
           flag(o.free.thickness) + number(r.exponents.weight) + flag(o.free.weight) +
           number(r.exponents.obliquity) + std::to_string(r.rowsUsed) + "," +
           std::to_string(skipped) + "," + number(r.rmsLogResidual) + number(r.rSquared) +
           std::to_string(r.worstLine) + "," + Number(r.worstRelativeResidual, "") +
           uncertainty(r.kfactorUncertainty) + uncertainty(r.diameterUncertainty) +
           uncertainty(r.thicknessUncertainty) + uncertainty(r.weightUncertainty) + "\n";
}

// Adds to `out` without clearing it, so a caller can gather many rows in one string. The cells
// follow the order of kFitResidualHeader, which the caller writes itself.
void AppendFitResidual(const FitResidual& row, std::string& out) {
    out += std::to_string(row.line);
    out += ',';
    out += ShortestDecimal(row.observed);
    out += ',';
    out += ShortestDecimal(row.model);
    out += ',';
    out += ShortestDecimal(row.relative);
    // The last cell carries the line break, so each call leaves a whole line behind.
    out += row.outlier ? ",true\n" : ",false\n";
}

}  // namespace demarre::engine
