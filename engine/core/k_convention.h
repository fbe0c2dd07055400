#pragma once
// The K convention: which units K is defined in. One rule for every front
// end: K's convention follows the unit system of the request unless it is
// set apart. A metric K works in decimetres, kilograms and m/s (the classic
// window's K); an imperial K in inches, pounds and ft/s. The same physical
// situation has a different K in each, by a constant that depends on the
// exponents (KConversionFactor).

#include <optional>
#include <string>

#include "engine/core/relation.h"
#include "engine/core/units.h"

namespace demarre::engine {

// The K convention of a request in `units`, unless `setApart` names one.
UnitSystem KConventionFor(UnitSystem units, std::optional<UnitSystem> setApart = std::nullopt);

// Multiply a K in `from` by this to get the K in `to` that gives the same
// strike for the same physical values under `exponents`.
long double KConversionFactor(UnitSystem from, UnitSystem to, const Exponents& exponents);

// "dm, kg, m/s" or "in, lb, ft/s": the units of a K convention.
std::string KConventionUnits(UnitSystem kConvention);
// "metric K: dm, kg, m/s": how a shown K names its convention.
std::string KConventionLabel(UnitSystem kConvention);
// "kfactor_metric": K's column in tables and CSV files.
std::string KFactorColumn(UnitSystem kConvention);
// A quantity's title on a chart's axis or a table: "angle (deg)",
// "kfactor (metric K)", in the units of `settings`.
std::string QuantityTitle(Quantity quantity, const Settings& settings);
// A value as a reader sees it (six significant digits): "strike 600 m/s",
// "kfactor 2400 (metric K)".
std::string QuantityValueText(Quantity quantity, double value, const Settings& settings);

// The range where a K is plausible, in `kConvention`: the classic 2000 to
// 3000 of a metric K, converted. Only the classic exponents have one.
struct KRange {
    double min = 0;
    double max = 0;
};
std::optional<KRange> PlausibleKRange(UnitSystem kConvention, const Exponents& exponents);

}  // namespace demarre::engine
