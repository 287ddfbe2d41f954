# The strip command end to end over a generated group of 2,000 units, against
# one tokenizer pass over the same bytes.
add_executable(bench_stripgroup ${CMAKE_CURRENT_LIST_DIR}/bench_stripgroup.cpp)
target_link_libraries(bench_stripgroup PRIVATE qvtokenizer)
target_compile_definitions(bench_stripgroup PRIVATE QV_QUORVEL="$<TARGET_FILE:quorvel>")
add_dependencies(bench_stripgroup quorvel QuorvelD6)
