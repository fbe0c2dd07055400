#include "engine/fit/fit_report.h"

#include <cmath>

#include "engine/core/relation.h"
#include "engine/core/units.h"

namespace demarre::engine {
namespace {

// JSON's and the CSV's numbers: no value where there is none.
std::string Number(double value, const char* none) {
    return std::isfinite(value) ? ShortestDecimal(value) : none;
}

std::string Marked(const char* name, double value, bool fitted) {
    return std::string(name) + " exponent " + SixDigits(value) + (fitted ? " (fitted)" : " (fixed)") + "\n";
}

}  // namespace

std::string FitReportText(const FitResult& r, const FitOptions& o, std::int64_t skipped) {
    const UnitSystem k = o.settings.kConvention;
    std::string out = "kfactor " + SixDigits(r.kfactor) + " (" + std::string(Name(k)) + " K: " +
                      (k == UnitSystem::metric ? "dm, kg, m/s" : "in, lb, ft/s") + ")\n";
    out += Marked("diameter", r.exponents.diameter, o.free.diameter);
    out += Marked("thickness", r.exponents.thickness, o.free.thickness);
    out += Marked("weight", r.exponents.weight, o.free.weight);
    out += Marked("obliquity", r.exponents.obliquity, false);
    out += "rows used " + std::to_string(r.rowsUsed) + ", skipped " + std::to_string(skipped) + "\n";
    out += "rms log residual " + SixDigits(r.rmsLogResidual) + "\n";
    out += "R² of ln V " + (std::isfinite(r.rSquared) ? SixDigits(r.rSquared) : "undefined (V never varies)") +
           "\n";
    out += "worst row: line " + std::to_string(r.worstLine) + ", relative residual " +
           SixDigits(r.worstRelativeResidual) + "\n";
    return out;
}

std::string FitReportJson(const FitResult& r, const FitOptions& o, std::int64_t skipped) {
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    const auto number = [](double value) { return Number(value, "null"); };
    return "{\"kfactor\": " + number(r.kfactor) + ", \"k_convention\": \"" +
           std::string(Name(o.settings.kConvention)) + "\", \"exponents\": {\"diameter\": " +
           number(r.exponents.diameter) + ", \"thickness\": " + number(r.exponents.thickness) +
           ", \"weight\": " + number(r.exponents.weight) + "}, \"obliquity_exponent\": " +
           number(r.exponents.obliquity) + ", \"fitted\": {\"diameter\": " + flag(o.free.diameter) +
           ", \"thickness\": " + flag(o.free.thickness) + ", \"weight\": " + flag(o.free.weight) +
           "}, \"rows_used\": " + std::to_string(r.rowsUsed) + ", \"rows_skipped\": " + std::to_string(skipped) +
           ", \"rms_log_residual\": " + number(r.rmsLogResidual) + ", \"r_squared\": " + number(r.rSquared) +
           ", \"worst_line\": " + std::to_string(r.worstLine) + ", \"worst_relative_residual\": " +
           number(r.worstRelativeResidual) + "}\n";
}

std::string FitReportCsv(const FitResult& r, const FitOptions& o, std::int64_t skipped) {
    const auto flag = [](bool b) { return b ? "true," : "false,"; };
    const auto number = [](double value) { return Number(value, "") + ","; };
    return "kfactor,k_convention,diameter_exponent,diameter_fitted,thickness_exponent,thickness_fitted,"
           "weight_exponent,weight_fitted,obliquity_exponent,rows_used,rows_skipped,rms_log_residual,"
           "r_squared,worst_line,worst_relative_residual\n" +
           number(r.kfactor) + std::string(Name(o.settings.kConvention)) + "," + number(r.exponents.diameter) +
           flag(o.free.diameter) + number(r.exponents.thickness) + flag(o.free.thickness) +
           number(r.exponents.weight) + flag(o.free.weight) + number(r.exponents.obliquity) +
           std::to_string(r.rowsUsed) + "," + std::to_string(skipped) + "," + number(r.rmsLogResidual) +
           number(r.rSquared) + std::to_string(r.worstLine) + "," + Number(r.worstRelativeResidual, "") + "\n";
}

void AppendFitResidual(const FitResidual& row, std::string& out) {
    out += std::to_string(row.line);
    out += ',';
    out += ShortestDecimal(row.observed);
    out += ',';
    out += ShortestDecimal(row.model);
    out += ',';
    out += ShortestDecimal(row.relative);
    out += row.outlier ? ",true\n" : ",false\n";
}

}  // namespace demarre::engine
