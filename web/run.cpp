// The page's way into the engine: it runs demarre-cli's own command line in
// the page, with the arguments the page's controls make, and hands back the
// exit status; what the command wrote to standard output and error is left
// in files the page reads. So the page answers exactly as demarre-cli does
// and holds no rule of its own.
//
// Everything passes through emscripten's in-memory file system, which the
// commands need anyway for --csv and -o: the arguments come in a file too,
// so no binding library (and its JavaScript) stands between the page and
// this one exported function.

#include <emscripten/emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/fit_command.h"
#include "cli/range_command.h"
#include "cli/solve_command.h"
#include "cli/sweep_command.h"

namespace {

// The files shared with the page (app.js): the arguments, each ended by a
// NUL byte, and the command's standard output and error.
constexpr const char* kArgs = "/tmp/demarre-args";
constexpr const char* kOut = "/tmp/demarre-out";
constexpr const char* kErr = "/tmp/demarre-err";

// The commands the page runs (app.js). Only these are linked: demarre-cli's
// others (run, compare, the classic calculator without a command) would make
// the page's WebAssembly larger and slower to load for nothing.
constexpr demarre::cli::Command kPageCommands[] = {{"solve", demarre::cli::RunSolve},
                                                   {"sweep", demarre::cli::RunSweepCommand},
                                                   {"fit", demarre::cli::RunFitCommand},
                                                   {"range", demarre::cli::RunRangeCommand},
                                                   {"zone", demarre::cli::RunZoneCommand}};

std::string Contents(const char* path) {
    std::string text;
    if (std::FILE* in = std::fopen(path, "rb")) {
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
            text.append(block, n);
        std::fclose(in);
    }
    return text;
}

// Points the descriptor `fd` at a fresh file; gives back the old one.
int RedirectTo(int fd, const char* path) {
    const int saved = ::dup(fd);
    const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, fd);
    ::close(file);
    return saved;
}

void Restore(int fd, int saved) {
    ::dup2(saved, fd);
    ::close(saved);
}

int Run(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"demarre-cli"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);

    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = RedirectTo(1, kOut);
    const int savedErr = RedirectTo(2, kErr);
    int status = 0;
    try {
        const std::optional<int> ran =
            demarre::cli::RunCommand(static_cast<int>(args.size()) + 1, argv.data(), kPageCommands);
        if (ran) {
            status = *ran;
        } else {
            std::fprintf(stderr, "demarre-cli: the page runs no command '%s'\n",
                         args.empty() ? "" : args.front().c_str());
            status = demarre::cli::kExitUsage;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demarre-cli: %s\n", e.what());
        status = 70;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::clearerr(stdout);
    Restore(1, savedOut);
    Restore(2, savedErr);
    return status;
}

}  // namespace

// Runs demarre-cli with the arguments in kArgs; the exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int demarre_run() {
    const std::string packed = Contents(kArgs);
    std::vector<std::string> args;
    for (std::size_t start = 0, end; (end = packed.find('\0', start)) != std::string::npos;
         start = end + 1)
        args.emplace_back(packed, start, end - start);
    return Run(args);
}
