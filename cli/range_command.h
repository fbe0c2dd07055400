#pragma once

#include <string>

#include "engine/study/study_file.h"

namespace demarre::cli {

// demarre-cli range: a range table for a gun (or from a published table):
// elevation, time of flight, striking velocity, angle of fall, and with a K,
// the belt and deck perforated, one row per range or elevation.
int RunRangeCommand(int argc, const char* const* argv);

// demarre-cli zone: the immune zone of a belt and a deck against a gun.
int RunZoneCommand(int argc, const char* const* argv);

struct RangeRun {
    int status = 0;     // an exit status: 0 made
    std::string out;    // what the command writes on standard output
    std::string error;  // why not, when status is not 0
};

// What `range` (or with `zone`, `zone`) writes for a study's range section:
// the very bytes of the command given the same values as options, with the
// study's units, K convention and exponents. A relative table or match file
// lies in `folder`.
RangeRun RangeFromStudy(const engine::RangeSection& range, const engine::SettingsSection& settings,
                        const std::string& folder, bool zone);

}  // namespace demarre::cli
