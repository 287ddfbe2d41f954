# Registry: saving the settings with a file written at every change, against
# the same writes saved once in a batch.
add_executable(bench_registry ${CMAKE_CURRENT_LIST_DIR}/bench_registry.cpp)
target_link_libraries(bench_registry PRIVATE qvplatform benchmark::benchmark)
