# The comment striper: a strip of a large unit through the host's source
# editor against one tokenizer pass over the same text.
add_executable(bench_strip ${CMAKE_CURRENT_LIST_DIR}/bench_strip.cpp
  ${PROJECT_SOURCE_DIR}/sourcetools/QVCommentStriper.cpp
  ${PROJECT_SOURCE_DIR}/core/QVOTALib.cpp ${PROJECT_SOURCE_DIR}/core/QVStrLib.cpp
  ${PROJECT_SOURCE_DIR}/core/QVUILib.cpp ${PROJECT_SOURCE_DIR}/core/QVExpert.cpp)
target_link_libraries(bench_strip PRIVATE qvhost qvplatform qvtokenizer benchmark::benchmark ${CMAKE_DL_LIBS})
