# The host's .dpr/.dpk and .bpg readers under libFuzzer.
add_executable(fuzz_projectfiles
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_projectfiles.cpp ${PROJECT_SOURCE_DIR}/host/ProjectFiles.cpp)
target_compile_options(fuzz_projectfiles PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_projectfiles PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_projectfiles PRIVATE qvplatform)
# Seeds: the example project group's files.
set(QV_PROJECTFILES_CORPUS ${CMAKE_CURRENT_BINARY_DIR}/corpus_projectfiles)
file(MAKE_DIRECTORY ${QV_PROJECTFILES_CORPUS})
foreach(seed Demo.bpg Notes/Notes.dpr Tools/Tools.dpr Tools/DemoPkg.dpk)
  get_filename_component(seedName ${seed} NAME)
  configure_file(${PROJECT_SOURCE_DIR}/examples/${seed} ${QV_PROJECTFILES_CORPUS}/${seedName} COPYONLY)
endforeach()
add_test(NAME fuzz_projectfiles
  COMMAND fuzz_projectfiles -max_total_time=${QV_FUZZ_SECONDS} -max_len=8192 -timeout=10 ${QV_PROJECTFILES_CORPUS})
set_tests_properties(fuzz_projectfiles PROPERTIES LABELS fuzz)
