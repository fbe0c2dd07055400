# For a cross build: the header-only libraries the project uses (Eigen,
# nlohmann-json, CLI11, Boost) are installed once for every architecture, under the
# build machine's /usr, beside that machine's own C library headers, which a
# cross compiler must never see. This lays a prefix holding only those
# libraries (links to their headers and CMake package files, which find their
# headers relative to themselves) and makes it the place packages are found.
set(_demarre_headers ${CMAKE_BINARY_DIR}/header-only-libraries)
foreach(_link IN ITEMS include/CLI include/nlohmann include/eigen3 include/boost
                       share/cmake/CLI11 share/cmake/nlohmann_json share/eigen3/cmake)
  if(NOT EXISTS /usr/${_link})
    message(FATAL_ERROR "/usr/${_link} is missing: install the packages in scripts/packages.txt")
  endif()
  get_filename_component(_parent ${_demarre_headers}/${_link} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  if(NOT EXISTS ${_demarre_headers}/${_link})
    file(CREATE_LINK /usr/${_link} ${_demarre_headers}/${_link} SYMBOLIC)
  endif()
endforeach()
list(APPEND CMAKE_FIND_ROOT_PATH ${_demarre_headers})
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
