#pragma once
// demarre-cli: the calculator's Go sequence from a script.
//
//   arguments --(RunCommandLine)--> six field texts --(GoForm)--> one line or
//   one JSON object;  --csv FILE --(RunCsvBatch, CellGo)--> a CSV answer per row
//
// Both roads run the window's one Go sequence (solver/go_sequence.h): the
// single solve on the window's own form with in-memory fields, the batch on
// cells read once (CellGo). The checks, formulas and formatter exist once, in
// solver/.

#include <optional>
#include <string_view>

namespace demarre::cli {

// The processors this process may run on: the default of --jobs.
int AvailableCores();

// --jobs N: a count from 1 to 1024, in plain decimal digits.
std::optional<int> JobCount(std::string_view text);

// The whole program: parses `argv`, writes to standard output and error and
// returns the exit status (exit_status.h).
int RunCommandLine(int argc, const char* const* argv);

}  // namespace demarre::cli
