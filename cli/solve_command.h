#pragma once

namespace demarre::cli {

// demarre-cli solve: the general relation, any one quantity from the other
// five, in the user's units. `argv[0]` is "solve".
int RunSolve(int argc, const char* const* argv);

}  // namespace demarre::cli
