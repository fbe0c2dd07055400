#pragma once
// Switching a study between metric and imperial without changing what it
// describes: every value on every tab is converted to the new units, so
// each tab's answers are the same physical numbers before and after.
//
//   Study --(UnitSwitch::Switch)--> the same study, written in other units
//
// Values are written at full precision (the shortest decimal that reads
// back as the converted double), and a value converted back to where it
// came from gets the text that was typed, digit for digit.

#include <map>
#include <string>
#include <string_view>

#include "engine/study/study_file.h"

namespace demarre::engine {

class UnitSwitch {
public:
    // `study` with every value written in `units`: the Solve rows take the
    // system's units, bare values elsewhere are read in the new system, and a
    // K that follows the units is written in the new K convention. The fit's
    // file keeps the units its bare columns are read in.
    Study Switch(const Study& study, UnitSystem units);

    // A field of `q` typed under the settings `from`, as written under `to`
    // (a K converted when its convention changes with them).
    std::string Field(Quantity q, std::string_view text, const SettingsSection& from,
                      const SettingsSection& to);
    // A varied quantity's values, "START:STOP:STEP" or "V1,V2,...", likewise.
    std::string AxisField(Quantity q, std::string_view text, const SettingsSection& from,
                          const SettingsSection& to);

    // One value field: the text read in `from` (or in its own unit, "16 in"),
    // written as a bare number in `to`. Text that cannot be read, and any
    // text when the units are the same, is kept as it is.
    std::string Value(std::string_view text, Kind kind, Unit from, Unit to);
    // "START:STOP:STEP" or "V1,V2,...": each value converted as Value does.
    std::string Axis(std::string_view text, Kind kind, Unit from, Unit to);
    // A K in the convention `from`, written as the K in `to` that gives the
    // same strike under `exponents` (KConversionFactor); and a K's range or list.
    std::string KValue(std::string_view text, UnitSystem from, UnitSystem to,
                       const Exponents& exponents);
    std::string KAxis(std::string_view text, UnitSystem from, UnitSystem to,
                      const Exponents& exponents);

private:
    // `converted` stands for `text` from now on: converting it back (`back`
    // names that conversion) gives `text` again.
    std::string Remember(std::string_view text, std::string converted, const std::string& back);
    std::string Typed(std::string_view converted, const std::string& conversion) const;

    // What each conversion replaced, by the conversion that undoes it and
    // the text it wrote.
    std::map<std::string, std::string> typed_;
};

}  // namespace demarre::engine
