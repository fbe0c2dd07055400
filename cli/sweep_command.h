#pragma once

namespace demarre::cli {

// demarre-cli sweep: the general relation solved over a grid of one or two
// varied quantities, as CSV (and a chart with --plot). `argv[0]` is "sweep".
int RunSweepCommand(int argc, const char* const* argv);

}  // namespace demarre::cli
