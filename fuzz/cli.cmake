# The CSV reader and the batch built on it.
demarre_fuzz_target(csv_batch_fuzz ${CMAKE_CURRENT_LIST_DIR}/csv_batch_fuzz.cpp)
target_link_libraries(csv_batch_fuzz PRIVATE demarre::cli)

# solve --csv: rows through the general relation, on the same batch.
demarre_fuzz_target(row_batch_fuzz ${CMAKE_CURRENT_LIST_DIR}/row_batch_fuzz.cpp)
target_link_libraries(row_batch_fuzz PRIVATE demarre::cli)

# fit: a fit's CSV read on several threads, against the one-thread reader.
demarre_fuzz_target(fit_rows_fuzz ${CMAKE_CURRENT_LIST_DIR}/fit_rows_fuzz.cpp)
target_link_libraries(fit_rows_fuzz PRIVATE demarre::cli)
