# The CSV reader and the batch built on it.
demarre_fuzz_target(csv_batch_fuzz ${CMAKE_CURRENT_LIST_DIR}/csv_batch_fuzz.cpp)
target_link_libraries(csv_batch_fuzz PRIVATE demarre_cli)

# The fit's reading of a CSV file, and the fit.
demarre_fuzz_target(fit_csv_fuzz ${CMAKE_CURRENT_LIST_DIR}/fit_csv_fuzz.cpp)
target_link_libraries(fit_csv_fuzz PRIVATE demarre_cli)
