# Live forms: loading every Lazarus form file into components and writing it
# back, against reading and writing the form-file tree alone.
add_executable(bench_liveforms ${CMAKE_CURRENT_LIST_DIR}/bench_liveforms.cpp)
target_link_libraries(bench_liveforms PRIVATE qvplatform benchmark::benchmark)
