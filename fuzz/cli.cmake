# The CSV reader and the batch built on it.
demarre_fuzz_target(csv_batch_fuzz ${CMAKE_CURRENT_LIST_DIR}/csv_batch_fuzz.cpp)
target_link_libraries(csv_batch_fuzz PRIVATE demarre::cli)

# solve --csv: rows through the general relation, on the same batch.
demarre_fuzz_target(row_batch_fuzz ${CMAKE_CURRENT_LIST_DIR}/row_batch_fuzz.cpp)
target_link_libraries(row_batch_fuzz PRIVATE demarre::cli)
