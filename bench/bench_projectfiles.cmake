# Project files with many units and groups with many projects: the cost per
# entry of a large file against that of a file a tenth its size.
add_executable(bench_projectfiles ${CMAKE_CURRENT_LIST_DIR}/bench_projectfiles.cpp)
target_link_libraries(bench_projectfiles PRIVATE qvhost qvplatform benchmark::benchmark)
