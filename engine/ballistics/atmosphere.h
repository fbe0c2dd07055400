#pragma once
// The air a shell flies through: density and speed of sound against height.
//
//   ISA (ICAO Doc 7488): the troposphere (6.5 K/km lapse to 11 km), the
//     isothermal layer to 20 km and the 1 K/km layer above it;
//   the two period laws of a 1984 naval exterior-ballistics program:
//     US  ρ = ρ0·10^(−0.000045·h),  UK  ρ = ρ0·0.1^(0.141·h/3048),
//     both with a speed of sound of 344 − 0.004·h m/s.
//
// A sea-level temperature other than 288.15 K shifts ISA's temperature
// profile (pressure at sea level stays 101325 Pa); under a period law it
// scales the speed of sound by √(T0/288.15) and the density by 288.15/T0.
// A sea-level density then scales the whole density profile to it.

#include <optional>
#include <string_view>

namespace demarre::engine::ballistics {

enum class AtmosphereLaw { isa, us1984, uk1984 };
// Every law, in the order a list offers them.
inline constexpr AtmosphereLaw kAtmosphereLaws[] = {AtmosphereLaw::isa, AtmosphereLaw::us1984,
                                                    AtmosphereLaw::uk1984};

std::string_view Name(AtmosphereLaw law);  // "isa", "us1984", "uk1984"
std::optional<AtmosphereLaw> AtmosphereLawByName(std::string_view name);

struct AtmosphereSpec {
    AtmosphereLaw law = AtmosphereLaw::isa;
    std::optional<double> seaLevelDensity;      // kg/m³
    std::optional<double> seaLevelTemperature;  // K
};

// Empty when the spec makes physical sense, otherwise what is wrong
// ("sea-level density must be positive and finite (got -1 kg/m³)").
std::string CheckAtmosphere(const AtmosphereSpec& spec);

struct Air {
    double temperature;   // K (under a period law, the sea-level temperature)
    double pressure;      // Pa (ISA only; 0 under a period law)
    double density;       // kg/m³
    double speedOfSound;  // m/s
};

// ISA's temperature and pressure at 11 km, its pressure at 20 km, and the
// isothermal layer's g·M/(R·T).
struct IsaLayers {
    double t11 = 0, p11 = 0, p20 = 0, scale = 0;
};

// An atmosphere made once from its spec and asked at many heights.
class Atmosphere {
public:
    explicit Atmosphere(const AtmosphereSpec& spec = {});
    Air At(double height) const;  // height in metres above sea level
    const AtmosphereSpec& Spec() const { return spec_; }

private:
    AtmosphereSpec spec_;
    double seaTemperature_;  // K
    IsaLayers layers_;       // from seaTemperature_
    double densityScale_;    // the user's sea-level density over the law's
    double soundScale_;      // period laws: √(T0/288.15)
};

}  // namespace demarre::engine::ballistics
