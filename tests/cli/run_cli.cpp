/*
 * Runs the program as a child process and hands back its exit status and what it wrote. Each entry
 * point makes temporary files for the streams it needs, and the shared helper forks, redirects the
 * child's standard streams to them, waits for it to end and reads the results back. Plain files
 * rather than pipes mean neither side can block on a full pipe, so nothing has to be read while
 * the child runs.
 */
#include "tests/cli/run_cli.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace demarre::testing {
namespace {

// A temporary file, removed when done.
class TempFile {
public:
    TempFile() {
        const char* dir = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkstemp replaces the six X's in place, so
        // path_ then holds the real name.
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/demarre-cli-test-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        ::close(fd);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }
    std::string Contents() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string path_;
};

}  // namespace

namespace {

// Runs the program with standard input from `in`, standard output to
// `outPath` (closed when null) and standard error to `err`.
CliRun Run(const std::vector<std::string>& args, const TempFile& in, const char* outPath,
           const TempFile& err, rlim_t fileSizeLimit = RLIM_INFINITY) {
    // The pointers lead into program and copies, so both must stay alive and unchanged until
    // execv. The list is built before the fork to keep allocation out of the child.
    std::vector<char*> argv;
    std::string program = DEMARRE_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int input = ::open(in.Path().c_str(), O_RDONLY);
        const int error = ::open(err.Path().c_str(), O_WRONLY | O_TRUNC);
        // _exit skips the exit handlers and stream buffers copied from the test process. Status
        // 126 marks a failed setup, 127 a failed execv.
        if (input < 0 || error < 0 || ::dup2(input, 0) < 0 || ::dup2(error, 2) < 0) ::_exit(126);
        if (outPath) {
            const int output = ::open(outPath, O_WRONLY | O_TRUNC);
            if (output < 0 || ::dup2(output, 1) < 0) ::_exit(126);
        } else {
            ::close(1);
        }
        // An ignored signal stays ignored across execv, so the program meets a failed write
        // instead of being killed by SIGXFSZ.
        if (fileSizeLimit != RLIM_INFINITY) {
            // A write past the limit fails with EFBIG, as on a full disk.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        // Nothing but the three standard streams.
        for (const int fd : {input, error})
            if (fd > 2) ::close(fd);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    CliRun run;
    // A child killed by signal 9, for example, gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = err.Contents();
    return run;
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::string& input) {
    TempFile in, out, err;
    std::ofstream(in.Path(), std::ios::binary) << input;
    CliRun run = Run(args, in, out.Path().c_str(), err);
    run.out = out.Contents();
    return run;
}

CliRun RunCliOnAFullDisk(const std::vector<std::string>& args, const std::string& input) {
    TempFile in, out, err;
    std::ofstream(in.Path(), std::ios::binary) << input;
    CliRun run = Run(args, in, out.Path().c_str(), err, 4096);
    run.out = out.Contents();
    return run;
}

CliRun RunCliWithOutput(const std::vector<std::string>& args, const char* path) {
    // Nothing is written to in, so the program meets the end of its input at once.
    TempFile in, err;
    return Run(args, in, path, err);
}

std::string ReadDataFile(const std::string& name) {
    std::ifstream in(std::string(DEMARRE_CLI_DATA) + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing test data " + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace demarre::testing
