#include "tests/cli/run_cli.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

CliRun RunCli(const std::vector<std::string>& args, const std::string& input) {
    TempFile in, out, err;
    std::ofstream(in.Path(), std::ios::binary) << input;
    std::vector<char*> argv;
    std::string program = DEMARRE_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int fds[3] = {::open(in.Path().c_str(), O_RDONLY),
                            ::open(out.Path().c_str(), O_WRONLY | O_TRUNC),
                            ::open(err.Path().c_str(), O_WRONLY | O_TRUNC)};
        for (int i = 0; i < 3; ++i)
            if (fds[i] < 0 || ::dup2(fds[i], i) < 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    CliRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = out.Contents();
    run.err = err.Contents();
    return run;
}

std::string ReadDataFile(const std::string& name) {
    std::ifstream in(std::string(DEMARRE_CLI_DATA) + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing test data " + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace demarre::testing
