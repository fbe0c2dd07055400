# The web page's build (scripts/build-web.sh): the engine and demarre-cli's
# commands in WebAssembly with Debian's emscripten. The header-only libraries
# come from the build machine's /usr without its C library headers.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/header-only-libraries.cmake)
# The compiler's flags (exceptions, optimisation) are the page's build's
# (web/CMakeLists.txt), which sets them on every configure.
# em++ runs its JavaScript tools (the optimiser's acorn) with node, which
# finds Debian's node modules only through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
