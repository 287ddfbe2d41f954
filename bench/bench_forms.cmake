# Form files: reading and writing every Lazarus form file, text and binary,
# against copying the same bytes.
add_executable(bench_forms ${CMAKE_CURRENT_LIST_DIR}/bench_forms.cpp)
target_link_libraries(bench_forms PRIVATE qvplatform benchmark::benchmark)
target_compile_definitions(bench_forms PRIVATE QV_PEER_FORMCONVERT="${QV_PEER_PATH_peer_formconvert}")
if(QV_FPC)
  add_dependencies(bench_forms peer_formconvert)
endif()
