# REGEDIT4 registry files, ini files and comma texts: the run-time library's
# readers of outside text.  The platform sources are compiled in so that the
# fuzzer sees their coverage.
set(QV_FUZZ_REGISTRY_SOURCES System SysUtils Classes Streams StringList IniFiles Registry)
list(TRANSFORM QV_FUZZ_REGISTRY_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/platform/rtl/)
list(TRANSFORM QV_FUZZ_REGISTRY_SOURCES APPEND .cpp)
add_executable(fuzz_registry ${CMAKE_CURRENT_LIST_DIR}/fuzz_registry.cpp ${QV_FUZZ_REGISTRY_SOURCES})
target_compile_options(fuzz_registry PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_registry PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_registry PRIVATE ${CMAKE_DL_LIBS})
add_test(NAME fuzz_registry COMMAND fuzz_registry -max_total_time=${QV_FUZZ_SECONDS} -rss_limit_mb=2048)
set_tests_properties(fuzz_registry PROPERTIES LABELS fuzz)
