# The rule-file reader of the property correction under libFuzzer.
add_executable(fuzz_rules ${CMAKE_CURRENT_LIST_DIR}/fuzz_rules.cpp
  ${PROJECT_SOURCE_DIR}/addin/correction/QVCorProp.cpp ${PROJECT_SOURCE_DIR}/addin/correction/QVFrmCorProp.cpp
  ${PROJECT_SOURCE_DIR}/addin/correction/QVCorPropCfg.cpp ${PROJECT_SOURCE_DIR}/addin/correction/QVRTTILib.cpp
  ${PROJECT_SOURCE_DIR}/addin/controls/QVActionControls.cpp
  ${PROJECT_SOURCE_DIR}/addin/core/QVOTALib.cpp ${PROJECT_SOURCE_DIR}/addin/core/QVStrLib.cpp
  ${PROJECT_SOURCE_DIR}/addin/core/QVUILib.cpp ${PROJECT_SOURCE_DIR}/addin/core/QVExpert.cpp)
target_compile_options(fuzz_rules PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_rules PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_rules PRIVATE qvplatform qvtokenizer ${CMAKE_DL_LIBS})
# Seeds: the house rules.
set(QV_RULES_CORPUS ${CMAKE_CURRENT_BINARY_DIR}/corpus_rules)
file(MAKE_DIRECTORY ${QV_RULES_CORPUS})
configure_file(${PROJECT_SOURCE_DIR}/examples/rules/house.rul ${QV_RULES_CORPUS}/house.rul COPYONLY)
add_test(NAME fuzz_rules COMMAND fuzz_rules -max_total_time=${QV_FUZZ_SECONDS} -max_len=4096 -timeout=10 ${QV_RULES_CORPUS})
set_tests_properties(fuzz_rules PROPERTIES LABELS fuzz)
