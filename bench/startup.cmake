# Start-up benchmark: a minimal Qt Widgets program to compare the calculator
# with, and a small Qt plugin that both load through the environment to close
# their first window as soon as it is shown. Run with bench/startup.sh.
if(DEMARRE_WITH_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)

  if(DEMARRE_BUILD_BENCH)
    add_executable(minimal_window ${CMAKE_CURRENT_LIST_DIR}/minimal_window.cpp)
    target_link_libraries(minimal_window PRIVATE Qt6::Widgets)
  endif()

  add_library(first_shown MODULE ${CMAKE_CURRENT_LIST_DIR}/first_shown.cpp)
  target_link_libraries(first_shown PRIVATE Qt6::Gui)
  set_target_properties(first_shown PROPERTIES
    AUTOMOC ON
    # Qt looks for generic plugins in <plugin path>/generic.
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/plugins/generic)
endif()
