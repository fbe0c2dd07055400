#include "engine/process/last_resort.h"

#include <unistd.h>

#include <exception>
#include <new>
#include <string>

namespace demarre::engine {
namespace {

const char* programName = "demarre";

[[noreturn]] void LastResort() {
    std::string message = std::string(programName) + ": ";
    if (const std::exception_ptr error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            message += "out of memory";
        } catch (const std::exception& e) {
            message += std::string("internal error: ") + e.what();
        } catch (...) {
            message += "internal error: an unknown exception";
        }
    } else {
        message += "internal error: terminated";
    }
    message += '\n';
    // Straight to the descriptor: the streams may be what failed.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    ::_exit(1);
}

}  // namespace

void InstallLastResort(const char* program) {
    programName = program;
    std::set_terminate(LastResort);
}

}  // namespace demarre::engine
