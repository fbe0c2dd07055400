# The CSV batch benchmark: a generator of realistic tables; bench/csv-bench.sh
# times demarre-cli --csv on its output against an awk one-liner. Not in a
# fuzzing build, where only the fuzz targets can link.
if(NOT DEMARRE_FUZZ)
  add_executable(csv_generate ${CMAKE_CURRENT_LIST_DIR}/csv_generate.cpp)
endif()
