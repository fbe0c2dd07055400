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
#include <span>
#include <string_view>

namespace demarre::cli {

// The processors this process may run on: the default of --jobs.
int AvailableCores();

// --jobs N: a count from 1 to 1024, in plain decimal digits.
std::optional<int> JobCount(std::string_view text);

// One of demarre-cli's commands: the name it is asked for by (argv[1]) and
// what runs it on the arguments that follow.
struct Command {
    std::string_view name;
    int (*run)(int argc, const char* const* argv);
};

// Runs the command argv[1] names among `commands` and finishes its output;
// nullopt when it names none of them. A program that passes only some of
// demarre-cli's commands links only those (the web page, web/run.cpp).
std::optional<int> RunCommand(int argc, const char* const* argv, std::span<const Command> commands);

// The whole program: parses `argv`, writes to standard output and error and
// returns the exit status (exit_status.h).
int RunCommandLine(int argc, const char* const* argv);

}  // namespace demarre::cli
