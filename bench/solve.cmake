# One general solve against one classic solve (Google Benchmark);
# bench/solve-bench.sh runs it and prints the ratio.
if(NOT DEMARRE_FUZZ)
  find_package(benchmark REQUIRED)
  add_executable(solve_bench ${CMAKE_CURRENT_LIST_DIR}/solve_bench.cpp)
  target_link_libraries(solve_bench PRIVATE demarre::classic demarre::engine_core benchmark::benchmark)
endif()
