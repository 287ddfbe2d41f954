# Host start-up with and without the add-in.
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE qvhost qvplatform benchmark::benchmark)
target_compile_definitions(bench_startup PRIVATE QV_ADDIN_LIBRARY="$<TARGET_FILE:QuorvelD6>")
add_dependencies(bench_startup QuorvelD6)
