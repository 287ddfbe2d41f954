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
# Seeds (their first byte picks the registry reader): a key at the deepest
# level allowed, keys nested far beyond it, and a wide file of many keys and
# values of every type, so that the fuzzer starts from large inputs.
set(QV_REGISTRY_CORPUS ${CMAKE_CURRENT_BINARY_DIR}/corpus_registry)
file(MAKE_DIRECTORY ${QV_REGISTRY_CORPUS})
foreach(levels 512 513 24000)
  string(REPEAT "\\k" ${levels} path)
  file(WRITE ${QV_REGISTRY_CORPUS}/seed_deep_${levels}
       "1REGEDIT4\n\n[HKEY_CURRENT_USER${path}]\n\"v\"=\"deep\"\n[-HKEY_CURRENT_USER\\k\\k]\n")
endforeach()
set(wide "1REGEDIT4\r\n")
foreach(key RANGE 1 600)
  string(APPEND wide "\r\n[HKEY_CURRENT_USER\\Software\\Wide\\Key${key}]\r\n\"s\"=\"text \\\\ \\\"${key}\\\"\"\r\n"
         "\"n\"=dword:${key}\r\n\"b\"=hex:01,02,\\\r\n  03,ff\r\n@=hex(2):41,00\r\n\"gone\"=-\r\n")
endforeach()
file(WRITE ${QV_REGISTRY_CORPUS}/seed_wide "${wide}")
file(WRITE ${QV_REGISTRY_CORPUS}/seed_ini "0; c\r\n[S]\r\na=1\r\nb = \"x, y\"\r\n[T]\r\n")
add_test(NAME fuzz_registry
         COMMAND fuzz_registry -max_total_time=${QV_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10 -max_len=1048576
                 -dict=${CMAKE_CURRENT_LIST_DIR}/fuzz_registry.dict ${QV_REGISTRY_CORPUS})
set_tests_properties(fuzz_registry PROPERTIES LABELS fuzz)
