#include "engine/ballistics/atmosphere.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/units.h"

namespace demarre::engine::ballistics {
namespace {

// ISA's constants (ICAO Doc 7488).
constexpr double kG0 = 9.80665;           // m/s²
constexpr double kMolarMass = 0.0289644;  // kg/mol
constexpr double kGasConstant = 8.31447;  // J/(mol·K)
constexpr double kLapse = 0.0065;         // K/m, troposphere
constexpr double kUpperLapse = -0.001;    // K/m above 20 km (warming)
constexpr double kSeaTemperature = 288.15;
constexpr double kSeaPressure = 101325;
constexpr double kTropopause = 11000;
constexpr double kStratosphere = 20000;
constexpr double kGamma = 1.4;
// ICAO's gas constant of dry air, which its tabled speeds of sound use.
constexpr double kAirGasConstant = 287.05287;  // J/(kg·K)
constexpr double kPeriodSeaDensity = 1.225;

double IsaDensity(double temperature, double pressure) {
    return pressure * kMolarMass / (kGasConstant * temperature);
}

// ISA's layers above the troposphere, from a sea-level temperature `t0`:
// worked out once, not at every height asked for.
IsaLayers MakeIsaLayers(double t0) {
    const double exponent = kG0 * kMolarMass / (kGasConstant * kLapse);
    IsaLayers layers;
    layers.t11 = t0 - kLapse * kTropopause;
    layers.p11 = kSeaPressure * std::pow(layers.t11 / t0, exponent);
    layers.scale = kG0 * kMolarMass / (kGasConstant * layers.t11);
    layers.p20 = layers.p11 * std::exp(-layers.scale * (kStratosphere - kTropopause));
    return layers;
}

// ISA's temperature and pressure at `h` from a sea-level temperature `t0`.
void IsaState(double h, double t0, const IsaLayers& layers, double& temperature, double& pressure) {
    const double exponent = kG0 * kMolarMass / (kGasConstant * kLapse);
    if (h <= kTropopause) {
        temperature = t0 - kLapse * h;
        pressure = kSeaPressure * std::pow(temperature / t0, exponent);
        return;
    }
    if (h <= kStratosphere) {
        temperature = layers.t11;
        pressure = layers.p11 * std::exp(-layers.scale * (h - kTropopause));
        return;
    }
    temperature = layers.t11 - kUpperLapse * (h - kStratosphere);
    pressure = layers.p20 *
               std::pow(temperature / layers.t11, kG0 * kMolarMass / (kGasConstant * kUpperLapse));
}

bool PositiveFinite(double x) { return std::isfinite(x) && x > 0; }

}  // namespace

std::string_view Name(AtmosphereLaw law) {
    switch (law) {
        case AtmosphereLaw::isa:
            return "isa";
        case AtmosphereLaw::us1984:
            return "us1984";
        case AtmosphereLaw::uk1984:
            return "uk1984";
    }
    return "";
}

std::optional<AtmosphereLaw> AtmosphereLawByName(std::string_view name) {
    for (const AtmosphereLaw law : kAtmosphereLaws)
        if (Name(law) == name) return law;
    return std::nullopt;
}

std::string CheckAtmosphere(const AtmosphereSpec& spec) {
    if (spec.seaLevelDensity && !PositiveFinite(*spec.seaLevelDensity))
        return "sea-level density must be positive and finite (got " +
               ShortestDecimal(*spec.seaLevelDensity) + " kg/m³)";
    if (spec.seaLevelTemperature && !PositiveFinite(*spec.seaLevelTemperature))
        return "sea-level temperature must be positive and finite (got " +
               ShortestDecimal(*spec.seaLevelTemperature) + " K)";
    // The troposphere must stay above absolute zero up to the tropopause.
    if (spec.seaLevelTemperature && *spec.seaLevelTemperature <= kLapse * kTropopause)
        return "sea-level temperature must be above " + ShortestDecimal(kLapse * kTropopause) +
               " K (got " + ShortestDecimal(*spec.seaLevelTemperature) + " K)";
    return {};
}

Atmosphere::Atmosphere(const AtmosphereSpec& spec)
    : spec_(spec),
      seaTemperature_(spec.seaLevelTemperature.value_or(kSeaTemperature)),
      layers_(MakeIsaLayers(seaTemperature_)) {
    soundScale_ = std::sqrt(seaTemperature_ / kSeaTemperature);
    // The law's own sea-level density, and the profile's scale to the one wanted.
    const double lawSeaDensity = spec.law == AtmosphereLaw::isa
                                     ? IsaDensity(seaTemperature_, kSeaPressure)
                                     : kPeriodSeaDensity * kSeaTemperature / seaTemperature_;
    const double wanted = spec.seaLevelDensity.value_or(lawSeaDensity);
    densityScale_ =
        spec.law == AtmosphereLaw::isa ? wanted / lawSeaDensity : wanted / kPeriodSeaDensity;
}

Air Atmosphere::At(double h) const {
    Air air{};
    switch (spec_.law) {
        case AtmosphereLaw::isa:
            IsaState(h, seaTemperature_, layers_, air.temperature, air.pressure);
            air.density = IsaDensity(air.temperature, air.pressure) * densityScale_;
            air.speedOfSound = std::sqrt(kGamma * kAirGasConstant * air.temperature);
            return air;
        case AtmosphereLaw::us1984:
            air.density = kPeriodSeaDensity * std::pow(10.0, -0.000045 * h) * densityScale_;
            break;
        case AtmosphereLaw::uk1984:
            air.density = kPeriodSeaDensity * std::pow(0.1, 0.141 * h / 3048) * densityScale_;
            break;
    }
    air.temperature = seaTemperature_;
    // The law's speed of sound reaches zero at 86 km, far above any shell.
    air.speedOfSound = std::max(1.0, (344 - 0.004 * h) * soundScale_);
    return air;
}

}  // namespace demarre::engine::ballistics
