#pragma once

namespace demarre::cli {

// demarre-cli compare: the thickness each shell of a catalogue (a CSV file)
// perforates over a varied strike or angle, as the study's comparison table
// (and a chart with --plot). `argv[0]` is "compare".
int RunCompareCommand(int argc, const char* const* argv);

}  // namespace demarre::cli
