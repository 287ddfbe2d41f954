# Form files: the text and the binary reader, with round-trip checks on
# every form they accept.  The platform sources are compiled in so that the
# fuzzer sees their coverage.
set(QV_FUZZ_FORMS_SOURCES rtl/System rtl/SysUtils rtl/Streams streaming/FormFile streaming/FormFloat
    streaming/FormTextReader streaming/FormTextWriter streaming/FormBinary)
list(TRANSFORM QV_FUZZ_FORMS_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/platform/)
list(TRANSFORM QV_FUZZ_FORMS_SOURCES APPEND .cpp)
add_executable(fuzz_forms ${CMAKE_CURRENT_LIST_DIR}/fuzz_forms.cpp ${QV_FUZZ_FORMS_SOURCES})
target_compile_options(fuzz_forms PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_forms PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_forms PRIVATE ${CMAKE_DL_LIBS})
# New inputs go to the build tree; the seeds in the source tree stay as they are.
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fuzz_forms_corpus)
add_test(NAME fuzz_forms
         COMMAND fuzz_forms -max_total_time=${QV_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10
                 -dict=${CMAKE_CURRENT_LIST_DIR}/fuzz_forms.dict
                 ${CMAKE_CURRENT_BINARY_DIR}/fuzz_forms_corpus ${CMAKE_CURRENT_LIST_DIR}/fuzz_forms_corpus)
set_tests_properties(fuzz_forms PROPERTIES LABELS fuzz)
