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
  tests/shared/batch_paths_test.cpp
  tests/shared/nesting_test.cpp
  tests/shared/batch_items_test.cpp
  tests/shared/item_identity_test.cpp
  tests/shared/rename_log_test.cpp
  tests/shared/batch_queue_test.cpp
  tests/shared/batch_queue_property_test.cpp
  tests/shared/layout_test.cpp
  tests/stamping/stamp_test.cpp
  tests/stamping/settings_test.cpp
  tests/stamping/route_test.cpp
  tests/stamping/sidecars_test.cpp
  tests/stamping/capture_time_test.cpp
  tests/removal/strip_test.cpp
)
target_link_libraries(core_tests PRIVATE core GTest::gtest_main)
add_test(NAME core_tests COMMAND core_tests)

# The reader's answers for files that real writers made, compared with ExifTool's reading of
# them (tests/stamping/capture_corpus.sh makes the corpus in the build folder).
add_executable(capture_probe tests/stamping/capture_probe.cpp)
target_link_libraries(capture_probe PRIVATE core)
add_test(NAME capture_corpus
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/stamping/capture_corpus.sh
                 $<TARGET_FILE:capture_probe> ${CMAKE_BINARY_DIR}/capture_corpus)
set_tests_properties(capture_corpus PROPERTIES ENVIRONMENT TZ=Europe/Berlin)

# Counts every allocation of its process, so it is a program of its own.
add_executable(batch_alloc_tests tests/shared/batch_alloc_test.cpp)
target_link_libraries(batch_alloc_tests PRIVATE core GTest::gtest_main)
add_test(NAME batch_alloc_tests COMMAND batch_alloc_tests)

# Prints the heap a drop's batch holds at its peak and after, by the path; counts every
# allocation of its process, so it is a program of its own. It judges nothing: it is run by hand.
add_executable(batch_memory tests/shared/batch_memory.cpp)
target_link_libraries(batch_memory PRIVATE core)
