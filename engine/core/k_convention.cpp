/*
 * Converts K between the metric and imperial conventions and labels values with their units.
 * KConversionFactor does the arithmetic, and PlausibleKRange uses it to carry the classic K limits
 * into the convention asked for. The text functions take K's label from the convention and the
 * other quantities' symbols from their answer units.
 */
#include "engine/core/k_convention.h"

namespace demarre::engine {

UnitSystem KConventionFor(UnitSystem units, std::optional<UnitSystem> setApart) {
    return setApart.value_or(units);
}

long double KConversionFactor(UnitSystem from, UnitSystem to, const Exponents& e) {
    // K = V · m^M · cos^A θ / (d^D · b^B): each term converts by its unit's
    // factor raised to its power.
    const auto factor = [&](Kind kind) {
        return ConversionFactor(RelationUnit(kind, from), RelationUnit(kind, to));
    };
    const long double length = factor(Kind::length);
    // Diameter and thickness share the length factor, and the cosine has no unit to convert. From
    // metric to imperial with the classic exponents: 3.28084 · 2.20462^0.5 / 3.93701^(0.75 + 0.7)
    // ≈ 0.6678, so a metric K of 2400 is an imperial K of about 1603.
    return factor(Kind::speed) * Power(factor(Kind::mass), e.weight) /
           (Power(length, e.diameter) * Power(length, e.thickness));
}

std::string KConventionUnits(UnitSystem kConvention) {
    return kConvention == UnitSystem::metric ? "dm, kg, m/s" : "in, lb, ft/s";
}

std::string KConventionLabel(UnitSystem kConvention) {
    return std::string(Name(kConvention)) + " K: " + KConventionUnits(kConvention);
}

std::string KFactorColumn(UnitSystem kConvention) {
    return "kfactor_" + std::string(Name(kConvention));
}

std::string QuantityTitle(Quantity quantity, const Settings& settings) {
    const std::string name(Info(quantity).name);
    if (quantity == Quantity::kfactor)
        return name + " (" + std::string(Name(settings.kConvention)) + " K)";
    return name + " (" + std::string(Info(AnswerUnit(quantity, settings)).symbol) + ")";
}

std::string QuantityValueText(Quantity quantity, double value, const Settings& settings) {
    const std::string text = std::string(Info(quantity).name) + " " + SixDigits(value);
    if (quantity == Quantity::kfactor)
        return text + " (" + std::string(Name(settings.kConvention)) + " K)";
    return text + " " + std::string(Info(AnswerUnit(quantity, settings)).symbol);
}

std::optional<KRange> PlausibleKRange(UnitSystem kConvention, const Exponents& exponents) {
    if (!exponents.IsClassic()) return std::nullopt;
    const QuantityInfo& k = Info(Quantity::kfactor);
    const long double factor = KConversionFactor(UnitSystem::metric, kConvention, exponents);
    // The table's limits belong to a metric K; converted to imperial, 2000 to 3000 becomes about
    // 1336 to 2003.
    return KRange{static_cast<double>(k.classicMin * factor),
                  static_cast<double>(k.classicMax * factor)};
}

}  // namespace demarre::engine
