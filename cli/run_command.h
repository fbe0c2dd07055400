#pragma once

namespace demarre::cli {

// demarre-cli run FILE.demarre.json: the tables of a study saved by the
// workbench, as CSV, so the study reproduces from a script. `argv[0]` is
// "run".
int RunStudyCommand(int argc, const char* const* argv);

}  // namespace demarre::cli
