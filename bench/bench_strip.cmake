# The comment striper: a strip of a large unit through the host's source
# editor against one tokenizer pass over the same text.
add_executable(bench_strip ${CMAKE_CURRENT_LIST_DIR}/bench_strip.cpp
  ${PROJECT_SOURCE_DIR}/addin/sourcetools/QVCommentStriper.cpp
  ${PROJECT_SOURCE_DIR}/addin/core/QVOTALib.cpp ${PROJECT_SOURCE_DIR}/addin/core/QVStrLib.cpp
  ${PROJECT_SOURCE_DIR}/addin/core/QVUILib.cpp ${PROJECT_SOURCE_DIR}/addin/core/QVExpert.cpp)
target_link_libraries(bench_strip PRIVATE qvhost qvplatform qvtokenizer benchmark::benchmark ${CMAKE_DL_LIBS})
