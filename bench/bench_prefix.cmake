# Batch prefixing a generated project against loading its forms alone.
add_executable(bench_prefix ${CMAKE_CURRENT_LIST_DIR}/bench_prefix.cpp)
target_link_libraries(bench_prefix PRIVATE qvhost qvplatform benchmark::benchmark)
target_compile_definitions(bench_prefix PRIVATE QV_ADDIN_LIBRARY="$<TARGET_FILE:QuorvelD6>")
add_dependencies(bench_prefix QuorvelD6)
