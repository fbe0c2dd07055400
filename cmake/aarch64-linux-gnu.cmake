# Cross build for 64-bit ARM Linux with Debian's cross compiler, run under
# qemu-user: scripts/aarch64-tests.sh uses it to build the engine, demarre-cli
# and their tests and run them there. long double is IEEE binary128 on this
# target, not x87 extended: the build shows the code assumes no x87 layout.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The target's C library, for the compiler and for qemu's loader.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
include(${CMAKE_CURRENT_LIST_DIR}/header-only-libraries.cmake)

# No GoogleTest library is installed for the target: build it from Debian's
# sources (package googletest).
set(DEMARRE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
