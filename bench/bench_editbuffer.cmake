# Editor buffer: many small undoable deletions against one plain copy.
add_executable(bench_editbuffer ${CMAKE_CURRENT_LIST_DIR}/bench_editbuffer.cpp)
target_link_libraries(bench_editbuffer PRIVATE qvhost qvplatform benchmark::benchmark)
