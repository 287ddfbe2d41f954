# Tokenizer: the whole Free Pascal tree in one buffer against a memchr pass
# counting its line ends over the same buffer.
add_executable(bench_tokenizer ${CMAKE_CURRENT_LIST_DIR}/bench_tokenizer.cpp)
target_link_libraries(bench_tokenizer PRIVATE qvtokenizer benchmark::benchmark)
target_compile_definitions(bench_tokenizer PRIVATE QV_PEER_SCANNER="${QV_PEER_PATH_peer_scanner}")
if(QV_FPC)
  add_dependencies(bench_tokenizer peer_scanner)
endif()
