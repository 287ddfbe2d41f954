# The desktop front end: a dialog rendered against the same dialog headless,
# typing into a coloured editor against a plain one.
if(TARGET qvfrontend)
  add_executable(bench_desktop ${CMAKE_CURRENT_LIST_DIR}/bench_desktop.cpp)
  target_link_libraries(bench_desktop PRIVATE qvfrontend qvhost qvplatform benchmark::benchmark ${CMAKE_DL_LIBS})
  target_compile_definitions(bench_desktop PRIVATE QV_ADDIN_LIBRARY="$<TARGET_FILE:QuorvelD6>")
  add_dependencies(bench_desktop QuorvelD6)
endif()
