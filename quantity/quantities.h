#pragma once
// The six quantities of the DeMarre relation, in one table that every front
// end reads: names for options, columns and JSON, labels for windows, the
// kind of unit each takes, and the range, message, label and answer decimals
// of the classic window.

#include <array>
#include <optional>
#include <string_view>

namespace demarre::engine {

// In the order of the relation's inputs and of every table and CSV row.
enum class Quantity { diameter, weight, angle, thickness, kfactor, strike };
inline constexpr int kQuantityCount = 6;
inline constexpr std::array<Quantity, kQuantityCount> kAllQuantities = {
    Quantity::diameter,  Quantity::weight,  Quantity::angle,
    Quantity::thickness, Quantity::kfactor, Quantity::strike};

inline constexpr int Index(Quantity q) { return static_cast<int>(q); }

enum class Kind { length, mass, angle, factor, speed };

struct QuantityInfo {
    Quantity quantity;
    std::string_view name;   // "diameter": option, CSV column and JSON key
    std::string_view label;  // "Diameter": what a window shows
    Kind kind;
    // Where the relation was fitted: the classic window accepts exactly this
    // range, in `classicUnit` (millimetres, kilograms, degrees, m/s).
    double classicMin;
    double classicMax;
    std::string_view classicUnit;     // "" for the K factor
    std::string_view classicMessage;  // the classic window's status text
    std::string_view classicCaption;  // the classic window's label
    // Decimals of the classic window's answer; -1 where it never solves it.
    int classicDecimals;
};

inline constexpr std::array<QuantityInfo, kQuantityCount> kQuantities = {{
    {Quantity::diameter, "diameter", "Diameter", Kind::length, 20, 240, "mm", "Diameter error",
     "Diameter (mm)", -1},
    {Quantity::weight, "weight", "Weight", Kind::mass, 0.2, 200, "kg", "Weight error",
     "Weight (kg.)", -1},
    {Quantity::angle, "angle", "Angle", Kind::angle, 0, 45, "deg", "Angle error", "Angle\u00b0",
     -1},
    {Quantity::thickness, "thickness", "Thickness", Kind::length, 20, 300, "mm", "Thickness error",
     "Thickness (mm)", 1},
    {Quantity::kfactor, "kfactor", "K factor", Kind::factor, 2000, 3000, "", "Thickness K factor",
     "K factor", 0},
    {Quantity::strike, "strike", "Strike velocity", Kind::speed, 200, 1200, "m/s",
     "Strike Velocity error", "Strike (m/s)", 1},
}};

inline constexpr const QuantityInfo& Info(Quantity q) { return kQuantities[Index(q)]; }

// The quantity named `name` exactly (lower case, as in kQuantities).
inline std::optional<Quantity> QuantityByName(std::string_view name) {
    for (const QuantityInfo& info : kQuantities)
        if (info.name == name) return info.quantity;
    return std::nullopt;
}

}  // namespace demarre::engine
