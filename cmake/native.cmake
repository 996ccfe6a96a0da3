# Native build: the core and its unit tests, with the machine's g++ and Debian's GoogleTest.
find_package(GTest REQUIRED)

option(STAMP_SANITIZE "Build the core and its tests with AddressSanitizer and UBSan" ON)
if(STAMP_SANITIZE)
  target_compile_options(core PUBLIC -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(core PUBLIC -fsanitize=address,undefined)
endif()

add_executable(core_tests
  tests/shared/path_test.cpp
  tests/shared/path_lines_test.cpp
  tests/shared/device_name_test.cpp
  tests/shared/cmdline_test.cpp
  tests/shared/batch_test.cpp
  tests/shared/nesting_test.cpp
  tests/shared/rename_log_test.cpp
  tests/shared/layout_test.cpp
  tests/stamping/stamp_test.cpp
  tests/stamping/settings_test.cpp
  tests/stamping/route_test.cpp
  tests/removal/strip_test.cpp
)
target_link_libraries(core_tests PRIVATE core GTest::gtest_main)
add_test(NAME core_tests COMMAND core_tests)

# Counts every allocation of its process, so it is a program of its own.
add_executable(batch_alloc_tests tests/shared/batch_alloc_test.cpp)
target_link_libraries(batch_alloc_tests PRIVATE core GTest::gtest_main)
add_test(NAME batch_alloc_tests COMMAND batch_alloc_tests)
