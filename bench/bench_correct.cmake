# Property correction: the check window's run over a generated project
# against loading the same forms as live forms, with the real add-in loaded.
add_executable(bench_correct ${CMAKE_CURRENT_LIST_DIR}/bench_correct.cpp)
target_link_libraries(bench_correct PRIVATE qvhost qvplatform benchmark::benchmark ${CMAKE_DL_LIBS})
target_compile_definitions(bench_correct PRIVATE QV_ADDIN_LIBRARY="$<TARGET_FILE:QuorvelD6>")
add_dependencies(bench_correct QuorvelD6)
