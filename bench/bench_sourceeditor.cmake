# The host's source editor: many undoable writers through the IDE interfaces
# against one plain copy.
add_executable(bench_sourceeditor ${CMAKE_CURRENT_LIST_DIR}/bench_sourceeditor.cpp)
target_link_libraries(bench_sourceeditor PRIVATE qvhost qvplatform benchmark::benchmark)
