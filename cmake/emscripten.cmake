# The web page's build (scripts/build-web.sh): the engine and demarre-cli's
# commands in WebAssembly with Debian's emscripten. The header-only libraries
# come from the build machine's /usr without its C library headers.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/header-only-libraries.cmake)
# CLI11 and the engine report errors by exception, which emscripten leaves
# out unless asked.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
# em++ runs its JavaScript tools (the optimiser's acorn) with node, which
# finds Debian's node modules only through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
