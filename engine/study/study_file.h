#pragma once
// A study as the workbench keeps it: every tab's fields, exactly as typed,
// and the settings they are read with. It is saved as JSON
// (`*.demarre.json`) and read back by the window and by `demarre-cli run`.
//
//   Study --(WriteStudy)--> JSON text --(ReadStudy)--> Study
//
// Fields are kept as text ("57", "16 in", "600:1000:50") so that a saved
// study reopens showing what was typed, half-typed values included, and a
// script reads them with the same readers as the command line.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/k_convention.h"
#include "engine/core/relation.h"
#include "engine/core/settings_text.h"
#include "engine/core/units.h"
#include "quantity/quantities.h"

namespace demarre::engine {

// The file format's version. A file with a greater one is refused rather
// than half read.
inline constexpr int kStudyVersion = 1;
// The name files have carried since the first version; readers look for it.
inline constexpr std::string_view kStudyFormat = "demarre-scenario";
// The workbench's tabs: Solve, Sweep, Compare, Fit and Range.
inline constexpr int kStudyTabs = 5;

struct SettingsSection {
    UnitSystem units = UnitSystem::metric;
    // K's convention when it is set apart from the units (as `--k-units`
    // sets it); without one it follows the units. KConventionOf says which.
    std::optional<UnitSystem> kConvention;
    ExponentTexts exponents;
    bool operator==(const SettingsSection&) const = default;
};

// The K convention the settings give: the one set apart, or the units'.
inline UnitSystem KConventionOf(const SettingsSection& settings) {
    return KConventionFor(settings.units, settings.kConvention);
}

// One row of the Solve tab: the value field's text and the row's unit. The
// text may carry its own unit ("16 in"), which then wins.
struct SolveRow {
    std::string text;
    Unit unit = Unit::none;
    bool operator==(const SolveRow&) const = default;
};

struct SolveSection {
    Quantity unknown = Quantity::strike;
    // All six given, nothing solved: the relation checked, as `solve --check`
    // checks it. `unknown` stays, for when solving starts again.
    bool check = false;
    // The classic window's defaults.
    std::array<SolveRow, kQuantityCount> rows = {{
        {"57", Unit::millimetre},
        {"3.14", Unit::kilogram},
        {"0", Unit::degree},
        {"114", Unit::millimetre},
        {"2400", Unit::none},
        {"", Unit::metre_per_second},
    }};
    bool operator==(const SolveSection&) const = default;
};

// A shell of the Compare tab; an empty field takes the common value.
struct Shell {
    std::string name;
    std::string diameter;
    std::string weight;
    std::string kfactor;
    bool operator==(const Shell&) const = default;
};

struct CompareSection {
    // The common values, for shells that leave a field blank.
    std::string diameter = "57";
    std::string weight = "3.14";
    std::string kfactor = "2400";
    // Either the strike varies at a fixed angle, or the angle at a fixed
    // strike.
    Quantity varied = Quantity::strike;
    std::string fixed = "0";
    // "START:STOP:STEP" or "V1,V2,...", as a sweep's --vary takes them.
    std::string values = "500:1000:50";
    std::vector<Shell> shells = {
        {"57 mm", "", "", ""},
        {"75 mm", "75", "6.8", "2200"},
    };
    bool operator==(const CompareSection&) const = default;
};

struct SweepAxis {
    Quantity quantity = Quantity::strike;
    std::string values;  // "START:STOP:STEP" or "V1,V2,..."
    bool operator==(const SweepAxis&) const = default;
};

struct SweepSection {
    Quantity unknown = Quantity::thickness;
    // The fixed values, as `sweep` takes them on its command line; the
    // entries of the unknown and of the varied quantities are not used.
    std::array<std::string, kQuantityCount> values = {"57", "3.14", "0", "114", "2400", "800"};
    std::vector<SweepAxis> vary = {{Quantity::strike, "500:1000:50"}, {Quantity::angle, "0,30,45"}};
    bool wide = false;  // with two crossed axes: one column per value of the second
    // Two axes paired value by value (a velocity with its own angle), as
    // `sweep --zip` pairs them, instead of crossed.
    bool paired = false;
    bool operator==(const SweepSection&) const = default;
};

struct FitSection {
    std::string csv;  // the data file's path, relative to the study's folder if not absolute
    bool freeDiameter = false;
    bool freeThickness = false;
    bool freeWeight = false;
    // The units of the file's bare columns ("strike", not "strike_m_s"): a
    // fact about the file, so switching the study's units leaves it be. A
    // file without it takes the study's units.
    UnitSystem columnUnits = UnitSystem::metric;
    bool operator==(const FitSection&) const = default;
};

// A gun against a belt and a deck, as `demarre-cli range` and `zone` take
// them: each field is the text of the option of the same name, an empty one
// an option left out. The units, K convention and exponents are the study's
// settings.
struct RangeSection {
    // The gun and its drag.
    std::string diameter, weight, muzzle, drag, formFactor, bc, cd;
    std::vector<std::string> match;  // "RANGE=ELEVATION", each a --match
    std::string matchFile;           // relative to the study's folder if not absolute
    std::string table;               // a published range table instead of the gun, likewise
    bool high = false;
    // The air and gravity.
    std::string atmosphere = "isa", gravity = "constant", seaLevelDensity, seaLevelTemperature;
    // Where: START:STOP:STEP or a list of ranges (or of elevations).
    std::string rangeUnits = "m", ranges, elevations;
    // The plates.
    std::string kfactor, beltKfactor, deckKfactor, deckExponents, deckObliquityExponent;
    std::string beltInclination = "0", targetAngle = "0";
    std::string belt, deck;  // the zone's thicknesses
    bool operator==(const RangeSection&) const = default;
};

struct Study {
    SettingsSection settings;
    SolveSection solve;
    SweepSection sweep;
    CompareSection compare;
    FitSection fit;
    RangeSection range;  // written only when it is not the default
    int currentTab = 0;  // which tab was showing, below kStudyTabs
    bool operator==(const Study&) const = default;
};

// The study as JSON text (indented, ending in a newline).
std::string WriteStudy(const Study& study);

// Reads a study. Sections and fields a file leaves out take their
// defaults and unknown keys are ignored, but a field of the wrong type, an
// unknown name, a missing or newer version, or text that is not JSON gives
// nothing and sets `error` to a sentence saying which and where.
std::optional<Study> ReadStudy(std::string_view json, std::string& error);

// The settings read as every front end reads them (ReadSettings of
// settings_text.h); on failure, nothing, with `error` naming the exponent
// ("the weight exponent must be positive and finite (got 0)").
std::optional<Settings> ReadSettings(const SettingsSection& section, std::string& error);

}  // namespace demarre::engine
