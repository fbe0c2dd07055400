#pragma once
// The study file's former names, for the workbench until it moves to
// study_file.h; nothing else includes this.

#include "engine/study/study_file.h"

namespace demarre::engine {

using Scenario = Study;
inline constexpr auto ReadScenario = ReadStudy;
inline constexpr auto WriteScenario = WriteStudy;

}  // namespace demarre::engine
