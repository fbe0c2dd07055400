// The page's way into the engine: it runs demarre-cli's own command line in
// the page, with the arguments the page's controls make, and hands back the
// exit status and what the command wrote to standard output and error. So
// the page answers exactly as demarre-cli does and holds no rule of its own.

#include <emscripten/bind.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/fit_command.h"
#include "cli/range_command.h"
#include "cli/solve_command.h"
#include "cli/sweep_command.h"

namespace {

struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
};

// The commands the page runs (app.js). Only these are linked: demarre-cli's
// others (run, compare, the classic calculator without a command) would make
// the page's WebAssembly larger and slower to load for nothing.
constexpr demarre::cli::Command kPageCommands[] = {{"solve", demarre::cli::RunSolve},
                                                   {"sweep", demarre::cli::RunSweepCommand},
                                                   {"fit", demarre::cli::RunFitCommand},
                                                   {"range", demarre::cli::RunRangeCommand},
                                                   {"zone", demarre::cli::RunZoneCommand}};

std::string Contents(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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

Outcome Run(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"demarre-cli"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);

    constexpr const char* kOut = "/tmp/demarre-out";
    constexpr const char* kErr = "/tmp/demarre-err";
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = RedirectTo(1, kOut);
    const int savedErr = RedirectTo(2, kErr);
    Outcome outcome;
    try {
        const std::optional<int> status =
            demarre::cli::RunCommand(static_cast<int>(args.size()) + 1, argv.data(), kPageCommands);
        if (status) {
            outcome.status = *status;
        } else {
            std::fprintf(stderr, "demarre-cli: the page runs no command '%s'\n",
                         args.empty() ? "" : args.front().c_str());
            outcome.status = demarre::cli::kExitUsage;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demarre-cli: %s\n", e.what());
        outcome.status = 70;
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::clearerr(stdout);
    Restore(1, savedOut);
    Restore(2, savedErr);
    outcome.out = Contents(kOut);
    outcome.err = Contents(kErr);
    return outcome;
}

}  // namespace

EMSCRIPTEN_BINDINGS(demarre) {
    emscripten::register_vector<std::string>("StringList");
    emscripten::value_object<Outcome>("Outcome")
        .field("status", &Outcome::status)
        .field("out", &Outcome::out)
        .field("err", &Outcome::err);
    emscripten::function("run", &Run);
}
