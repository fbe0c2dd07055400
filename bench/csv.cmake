# The CSV batch benchmark: a generator of realistic tables; scripts/csv-bench.sh
# times demarre-cli --csv on its output against an awk one-liner.
add_executable(csv_generate ${CMAKE_CURRENT_LIST_DIR}/csv_generate.cpp)
