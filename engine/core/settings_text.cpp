/*
 * Turns settings given as text into a Settings value, checking each part and stopping at the first
 * fault. The small readers return nothing and write a message into the caller's error string;
 * ReadSettings chains them and passes that message on unchanged. Its result is built locally, so a
 * failure never hands back half-read settings.
 */
#include "engine/core/settings_text.h"

#include <array>
#include <utility>

#include "engine/core/k_convention.h"

namespace demarre::engine {

std::optional<UnitSystem> ReadUnitSystem(std::string_view name, std::string_view text,
                                         std::string& error) {
    const auto system = UnitSystemByName(text);
    if (!system) error = UnitSystemFault(name, text);
    return system;
}

std::string UnitSystemFault(std::string_view name, std::string_view text) {
    return std::string(name) + " must be metric or imperial, not '" + std::string(text) + "'";
}

// Two separate faults are told apart: text that is not a number is quoted back, while a number
// outside the allowed range gets the message of ExponentFault.
std::optional<double> ReadExponent(std::string_view which, std::string_view text,
                                   std::string& error) {
    const auto number = ParseNumber(text);
    if (!number) {
        error =
            "the " + std::string(which) + " exponent: '" + std::string(text) + "' is not a number";
        return std::nullopt;
    }
    if (std::string fault = ExponentFault(which, *number); !fault.empty()) {
        error = std::move(fault);
        return std::nullopt;
    }
    return number;
}

// Splits at exactly two commas and leaves out untouched on failure. For "0.75,0.7,0.5" the commas
// are at 4 and 8, so the middle piece starts at 5 and is 3 long. The pieces are not checked here:
// ",," passes as three empty texts.
bool SplitExponents(std::string_view name, std::string_view text, ExponentTexts& out,
                    std::string& error) {
    const std::size_t first = text.find(',');
    const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    if (second == std::string_view::npos || text.find(',', second + 1) != std::string_view::npos) {
        error = std::string(name) + " takes three numbers D,B,M, not '" + std::string(text) + "'";
        return false;
    }
    out.diameter = text.substr(0, first);
    out.thickness = text.substr(first + 1, second - first - 1);
    out.weight = text.substr(second + 1);
    return true;
}

std::optional<Settings> ReadSettings(const SettingsText& text, std::string& error) {
    Settings settings;
    const auto units = ReadUnitSystem(text.unitsName, text.units, error);
    if (!units) return std::nullopt;
    settings.units = *units;
    std::optional<UnitSystem> kUnits;
    // Returning on unreadable text keeps it from being taken for an absent K convention, which is
    // also an empty optional.
    if (text.kUnits) {
        kUnits = ReadUnitSystem(text.kUnitsName, *text.kUnits, error);
        if (!kUnits) return std::nullopt;
    }
    // Needs settings.units already read, since the convention is chosen from both.
    settings.kConvention = KConventionFor(settings.units, kUnits);
    const std::array<std::pair<std::string_view, std::pair<const std::string*, double*>>, 4> parts =
        {{
            {"diameter", {&text.exponents.diameter, &settings.exponents.diameter}},
            {"thickness", {&text.exponents.thickness, &settings.exponents.thickness}},
            {"weight", {&text.exponents.weight, &settings.exponents.weight}},
            {"obliquity", {&text.exponents.obliquity, &settings.exponents.obliquity}},
        }};
    // Each entry pairs the source text with the field it fills, so one loop serves all four
    // exponents and the name doubles as the label in errors.
    for (const auto& [which, slots] : parts) {
        const auto value = ReadExponent(which, *slots.first, error);
        if (!value) return std::nullopt;
        *slots.second = *value;
    }
    return settings;
}

}  // namespace demarre::engine
