# The comment striper: a strip of a large unit through the host's source
# editor against one tokenizer pass over the same text.
add_executable(bench_strip ${CMAKE_CURRENT_LIST_DIR}/bench_strip.cpp)
target_link_libraries(bench_strip PRIVATE qvaddin qvhost qvplatform qvtokenizer benchmark::benchmark ${CMAKE_DL_LIBS})
