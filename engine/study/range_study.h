#pragma once
// A study's range section as the request `demarre-cli range` and `zone`
// would be given for the same values, so that `run --table range|zone` and
// the workbench's Range tab work out the very same table and zone:
//
//   RangeSection + the study's settings --(RangeRequestOf)--> ballistics::RangeRequest

#include <string>

#include "engine/ballistics/range_request.h"
#include "engine/study/study_file.h"

namespace demarre::engine {

// An empty text is an option left out; a relative table or match file lies
// in `folder` (the study's).
ballistics::RangeRequest RangeRequestOf(const RangeSection& range, const SettingsSection& settings,
                                        const std::string& folder);

}  // namespace demarre::engine
