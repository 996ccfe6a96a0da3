# Fuzz build (preset 'fuzz'): one libFuzzer executable per file in tests/fuzz, with clang. The
# core is built with the same sanitizers and with coverage, so that its own branches guide the
# fuzzer and a fault inside it stops the run. scripts/fuzz.sh builds and runs them.
if(NOT STAMP_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz targets need clang++ and its libFuzzer (preset 'fuzz').")
endif()

set(stamp_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_compile_options(core PRIVATE -fsanitize=fuzzer-no-link ${stamp_fuzz_sanitizers})

set(STAMP_FUZZ_TARGETS cmdline_fuzz settings_fuzz date_fuzz stamp_fuzz capture_fuzz
  path_lines_fuzz)
foreach(target IN LISTS STAMP_FUZZ_TARGETS)
  # The core's warnings (errors) come along with it.
  add_executable(${target} tests/fuzz/${target}.cpp)
  target_link_libraries(${target} PRIVATE core)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer ${stamp_fuzz_sanitizers})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer ${stamp_fuzz_sanitizers})
endforeach()
add_custom_target(fuzz_targets DEPENDS ${STAMP_FUZZ_TARGETS})
# The list for scripts/fuzz.sh, which runs each target named here.
list(JOIN STAMP_FUZZ_TARGETS "\n" stamp_fuzz_lines)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${stamp_fuzz_lines}\n")
