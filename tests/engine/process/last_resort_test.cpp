#include "engine/process/last_resort.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <thread>

namespace demarre::engine {
namespace {

// An exception that escapes a thread reaches std::terminate: one line and
// exit status 1, never an abort.
TEST(LastResortDeathTest, AnUncaughtExceptionIsOneMessageAndExitStatusOne) {
    // Forked, not re-executed: under an emulator (qemu-user, for the aarch64
    // build) the test program cannot execute itself. The thread that throws
    // starts in the child, after the fork.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            InstallLastResort("demarre-test");
            std::thread([] { throw std::runtime_error("the reason"); }).join();
        },
        ::testing::ExitedWithCode(1), "^demarre-test: internal error: the reason\n$");
    EXPECT_EXIT(
        {
            InstallLastResort("demarre-test");
            std::thread([] { throw std::bad_alloc(); }).join();
        },
        ::testing::ExitedWithCode(1), "^demarre-test: out of memory\n$");
}

}  // namespace
}  // namespace demarre::engine
