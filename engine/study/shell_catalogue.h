#pragma once
// A catalogue of shells read from a CSV file, as the shells of a study's
// comparison (`demarre-cli compare --shells`):
//
//   bytes --(CsvReader)--> records --(ReadShellCatalogue)--> Shell texts, exponents
//
// Columns are found by name in any case, as `fit` and `solve --csv` find
// them (FindQuantityColumns): `name`, then `diameter`, `weight` (each bare or
// with a unit suffix) and `kfactor`; other quantities' columns and any other
// column are ignored. A cell holds a number in its column's unit or a number
// with a unit of its own. An empty cell, or a missing column, takes the
// value given for every shell, when there is one.
//
// Optional columns `diameter_exponent`, `thickness_exponent`,
// `weight_exponent` and `obliquity_exponent` give the relation's exponents:
// one comparison has one set, so every row that fills one must agree. A
// `k_convention` column must agree with the comparison's K convention, so a
// K written for the other one is refused rather than misread.
//
// Each shell becomes the texts a study would hold had the values been typed
// ("3 in", "13 lb"): the same doubles reach EvaluateCompare as through a
// saved study, and its table is the same to the byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/columns.h"
#include "engine/io/byte_source.h"
#include "engine/study/study.h"
#include "engine/study/study_file.h"

namespace demarre::engine {

struct CatalogueOptions {
    UnitSystem units = UnitSystem::metric;        // of bare columns
    UnitSystem kConvention = UnitSystem::metric;  // a k_convention column must name it
    // Whether a diameter, weight and K factor are given for every shell, so
    // that an empty cell or a missing column may take them.
    bool commonDiameter = false, commonWeight = false, commonKfactor = false;
    // More shells are refused as soon as they are read: the comparison is
    // held in memory, its cells capped (kMaxCompareCells).
    std::size_t maxShells = kMaxCompareCells;
    // What separates the cells: a tab reads rows pasted from a spreadsheet.
    char delimiter = ',';
    // Pasted rows may come without their header. The first row is then the
    // header only when a cell of it names a column read here (`name`, a
    // quantity's, `k_convention`, an exponent's); otherwise it is a shell,
    // and the columns are the Compare tab's: name, diameter, weight, kfactor.
    bool headerOptional = false;
    // A value in the default unit of `units` is written bare ("57", not
    // "57 mm"), as it would have been typed into a study in those units.
    bool bareInUnits = false;
};

// An exponent the catalogue sets, and the first line that set it.
struct CatalogueExponent {
    double value = 0;
    std::int64_t line = 0;
};

struct ShellCatalogue {
    std::vector<Shell> shells;
    std::vector<std::int64_t> lines;  // the line each shell was read on
    // Diameter, thickness, weight and obliquity, where the file sets them.
    std::array<std::optional<CatalogueExponent>, 4> exponents;
};

// The exponents' column names, in ShellCatalogue::exponents' order.
inline constexpr std::array<const char*, 4> kCatalogueExponentColumns = {
    "diameter_exponent", "thickness_exponent", "weight_exponent", "obliquity_exponent"};

// Reads the catalogue from `source`. Returns empty when read whole,
// otherwise why not, starting with `name` and naming the line and column
// ("shells.csv: line 4, column weight_lb: 'x' is not a number").
std::string ReadShellCatalogue(ByteSource& source, const std::string& name,
                               const CatalogueOptions& options, ShellCatalogue& catalogue);

// `exponents` with the catalogue's where it sets them. Empty when they
// agree with `given` wherever `fixed` says an exponent was set by the caller
// (an option), otherwise why not, naming the column and its line.
std::string MergeCatalogueExponents(const ShellCatalogue& catalogue,
                                    const std::array<bool, 4>& fixed, Exponents& exponents);

// A study's own catalogue: the workbench's Compare tab imports, pastes and
// exports its shells through these two.
//
// ReadStudyShells reads shells for `compare` under `settings`: a catalogue
// file, or with `pasted` rows a spreadsheet put on the clipboard
// (tab-separated, with or without their header). An empty cell or a missing
// column takes the common value where the study has one, a value in the
// study's units is written bare, and exponents the catalogue sets must be the
// study's. Empty when read, with the shells in `shells`; otherwise why not,
// as ReadShellCatalogue says it, and `shells` untouched.
std::string ReadStudyShells(ByteSource& source, const std::string& name,
                            const CompareSection& compare, const SettingsSection& settings,
                            bool pasted, std::vector<Shell>& shells);

// WriteStudyShells writes `shells` as a catalogue that ReadStudyShells reads
// back as the same shells: `name`, the diameter and weight under the suffixes
// of the study's units (`diameter_mm`, `weight_kg`), `kfactor`, then
// `k_convention` and the exponents, so that no K is read under another
// convention or other exponents. Each field is written as it is held: empty
// (it takes the common value), a number in its column's unit, or a number with
// a unit of its own ("3 in"). Empty when written to `csv`; otherwise why not,
// naming the shell and the field that is not a usable value.
std::string WriteStudyShells(const std::vector<Shell>& shells, const SettingsSection& settings,
                             std::string& csv);

}  // namespace demarre::engine
