#pragma once
// Drag: a drag coefficient against Mach number, from a table, times a form
// factor i (Cd = i·Cd_table(M)). The retardation is
//
//     a = (π/8)·Cd·ρ·d²·v² / m
//
// Built-in tables: the standard G1, G2, G5, G6, G7, G8, GI and GS, and the
// naval 1938, 1940, KD1, KD2, KD6, KD7 and KD8 (data/drag/, with their
// sources; the naval ones give KD = (π/8)·Cd). A user's table is a CSV file
// with columns `mach` and `cd` (or `kd`). Between rows the coefficient is
// linear in Mach; beyond the first or last row it keeps that row's value.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/byte_source.h"

namespace demarre::engine::ballistics {

struct DragTable {
    std::string name;          // "G1", "KD8", a file's name
    std::vector<double> mach;  // strictly increasing
    std::vector<double> cd;    // drag coefficient, not KD
    double At(double mach) const;
    // The same, starting from the row pair `hint` (updated) before searching:
    // along a trajectory Mach changes little between calls, so the last pair
    // found almost always holds the next Mach number too.
    double At(double mach, std::size_t& hint) const;
};

// The built-in tables' names, in the order of data/drag/.
std::vector<std::string> DragTableNames();
// The built-in table called `name` (as DragTableNames gives it, any case);
// nothing when there is none.
const DragTable* FindDragTable(std::string_view name);

// Reads a CSV drag table: a header naming `mach` and `cd` or `kd` (any case;
// other columns are ignored), then one row per Mach number, strictly
// increasing. Lines whose first cell starts with '#' are comments. Returns
// empty when read, otherwise why not, starting with `name` ("drag.csv: line
// 4: mach 0.9 does not increase (previous 0.9)").
std::string ReadDragCsv(ByteSource& source, const std::string& name, DragTable& table);
// The same for the file at `path`; "cannot open PATH: why" when it cannot.
std::string ReadDragCsvFile(const std::string& path, DragTable& table);

// A constant drag coefficient at every Mach number (the game-style model).
DragTable ConstantDrag(double cd);

// The form factor that gives a ballistic coefficient `bc` in lb/in² to a
// shell of `mass` kg and `diameter` m: BC = m/(i·d²) in pounds and inches.
double FormFactorOfBallisticCoefficient(double bc, double mass, double diameter);

}  // namespace demarre::engine::ballistics
