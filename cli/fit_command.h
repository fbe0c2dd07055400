#pragma once

namespace demarre::cli {

// demarre-cli fit: K (and free exponents) fitted to a CSV of observed
// strikes. `argv[0]` is "fit".
int RunFitCommand(int argc, const char* const* argv);

}  // namespace demarre::cli
