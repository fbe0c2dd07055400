# Start-up benchmark: a minimal Qt Widgets program to compare the calculator
# with. Both load the first_shown plugin (tests/support) through the
# environment, which closes their first window as soon as it is shown. Run
# with bench/startup.sh.
if(DEMARRE_WITH_GUI)
  add_executable(minimal_window ${CMAKE_CURRENT_LIST_DIR}/minimal_window.cpp)
  target_link_libraries(minimal_window PRIVATE Qt6::Widgets)
endif()
