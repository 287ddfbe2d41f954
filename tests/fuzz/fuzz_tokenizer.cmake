# The Pascal tokenizer under libFuzzer, with the invariants of its tests.
add_executable(fuzz_tokenizer
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_tokenizer.cpp
  ${PROJECT_SOURCE_DIR}/tests/sourcetools/TokenInvariants.cpp)
target_compile_options(fuzz_tokenizer PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_tokenizer PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_tokenizer PRIVATE qvtokenizer)
# Seeds: small texts with every comment form and line end.
set(QV_TOKENIZER_CORPUS ${CMAKE_CURRENT_BINARY_DIR}/corpus_tokenizer)
file(MAKE_DIRECTORY ${QV_TOKENIZER_CORPUS})
file(WRITE ${QV_TOKENIZER_CORPUS}/seed_crlf "unit A;\r\n{ one\r\n two }(* x\r\n*)// y\r\n{$R *.res}'it''s' 1.5e3 $FF #13\r\n")
file(WRITE ${QV_TOKENIZER_CORPUS}/seed_lf "unit A;\n{ one\n\n two }(* x\n*)// y\n{$IFDEF X\n}'abc\n(.<>:=.)\r")
add_test(NAME fuzz_tokenizer
  COMMAND fuzz_tokenizer -max_total_time=${QV_FUZZ_SECONDS} -max_len=4096 -timeout=10 ${QV_TOKENIZER_CORPUS})
set_tests_properties(fuzz_tokenizer PROPERTIES LABELS fuzz)
