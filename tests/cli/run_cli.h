#pragma once
// Runs the real demarre-cli program, as a script would.

#include <string>
#include <vector>

namespace demarre::testing {

struct CliRun {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// demarre-cli with `args`, `input` on its standard input.
CliRun RunCli(const std::vector<std::string>& args, const std::string& input = "");

// The same with every file it writes limited to 4 KiB, as if the disk
// filled up there (standard output and error included).
CliRun RunCliOnAFullDisk(const std::vector<std::string>& args, const std::string& input = "");

// demarre-cli with its standard output sent to the file `path` (such as
// /dev/full), or closed when `path` is null; `out` stays empty.
CliRun RunCliWithOutput(const std::vector<std::string>& args, const char* path);

// The contents of a file under tests/cli/data.
std::string ReadDataFile(const std::string& name);

}  // namespace demarre::testing
