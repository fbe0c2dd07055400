# Installs the build into a scratch prefix and checks that every piece a
# user needs is there:
#   cmake -DBUILD=... -DPREFIX=... -DGUI=ON|OFF -DPYTHON=ON|OFF -DMANUALS=ON|OFF -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(wanted
  bin/demarre-cli
  share/bash-completion/completions/demarre-cli
  share/doc/demarre/LICENSE
  share/doc/demarre/README.md)
if(MANUALS)
  list(APPEND wanted share/man/man1/demarre-cli.1 share/man/man1/demarre-cli-solve.1
       share/man/man1/demarre-cli-sweep.1 share/man/man1/demarre-cli-fit.1 share/man/man1/demarre-cli-run.1
       share/man/man1/demarre-cli-compare.1 share/man/man1/demarre-cli-range.1
       share/man/man1/demarre-cli-zone.1)
endif()
if(GUI)
  list(APPEND wanted bin/demarre share/man/man1/demarre.1 share/applications/demarre.desktop
       share/icons/hicolor/32x32/apps/demarre.png
       bin/demarre-workbench share/man/man1/demarre-workbench.1
       share/applications/demarre-workbench.desktop
       share/icons/hicolor/64x64/apps/demarre-workbench.png
       share/icons/hicolor/scalable/apps/demarre-workbench.svg)
endif()
foreach(file IN LISTS wanted)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# The Python module and its type stub, where Debian's python3 looks.
if(PYTHON)
  file(GLOB module ${PREFIX}/${PYTHON_DIR}/demarre.cpython-*.so)
  if(NOT module OR NOT EXISTS ${PREFIX}/${PYTHON_DIR}/demarre.pyi)
    message(FATAL_ERROR "not installed: the Python module in ${PYTHON_DIR}")
  endif()
endif()
if(MANUALS)
  file(READ ${PREFIX}/share/man/man1/demarre-cli.1 manual)
  if(NOT manual MATCHES "reads a CSV file")
    message(FATAL_ERROR "the demarre-cli manual page does not describe --csv")
  endif()
  if(NOT manual MATCHES "solve any one quantity")
    message(FATAL_ERROR "the demarre-cli manual page does not list the commands")
  endif()
  file(READ ${PREFIX}/share/man/man1/demarre-cli-fit.1 manual)
  if(NOT manual MATCHES "fit these exponents too")
    message(FATAL_ERROR "the demarre-cli-fit manual page does not describe fit's options")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
