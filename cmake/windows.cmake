# Windows build: the three programs, linked statically so that they import nothing but
# Windows' own DLLs, and the Windows-side tests that run under Wine.
enable_language(RC)

set(STAMP_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(STAMP_TEST_DIR ${CMAKE_BINARY_DIR}/tests)

# Small programs: no exceptions or RTTI in the project's code, unused sections dropped.
add_library(program_options INTERFACE)
target_compile_definitions(program_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
  _WIN32_WINNT=0x0A00 WINVER=0x0A00)
target_compile_options(program_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-ffunction-sections -fdata-sections -fno-exceptions -fno-rtti>)
target_compile_options(core PRIVATE -ffunction-sections -fdata-sections -fno-exceptions -fno-rtti)

include(cmake/delayload.cmake)

# The Win32 layer shared by the three programs.
add_library(winlayer STATIC src/shared/fs_win.cpp src/shared/ui_win.cpp src/shared/drop_form_win.cpp)
target_link_libraries(winlayer PUBLIC core program_options user32_delay gdi32_delay shell32_delay
  comctl32_delay)

add_library(stamping_win STATIC
  src/stamping/platform_win.cpp
  src/stamping/time_win.cpp
  src/stamping/form1_win.cpp
  src/stamping/form2_win.cpp
)
target_link_libraries(stamping_win PUBLIC winlayer)

function(stamp_resources target name description)
  set(info_dir ${CMAKE_BINARY_DIR}/res/${target})
  file(CONFIGURE OUTPUT ${info_dir}/app_info.h CONTENT
    "#define APP_NAME \"${name}\"\n#define APP_FILE \"${name}.exe\"\n#define APP_DESCRIPTION \"${description}\"\n")
  target_sources(${target} PRIVATE src/shared/res/app.rc)
  target_include_directories(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${info_dir}>)
  target_link_options(${target} PRIVATE -static -municode -Wl,--gc-sections -s)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STAMP_BIN_DIR})
endfunction()

# Dovrel and Kestrin: one source, built twice with a different date source.
add_executable(Dovrel WIN32 src/stamping/main_win.cpp src/stamping/date_source_file_win.cpp)
target_link_libraries(Dovrel PRIVATE stamping_win)
stamp_resources(Dovrel Dovrel "Stamps names with their last-modification date-time")

add_executable(Kestrin WIN32 src/stamping/main_win.cpp src/stamping/date_source_clock_win.cpp)
target_link_libraries(Kestrin PRIVATE stamping_win)
stamp_resources(Kestrin Kestrin "Stamps names with the current date-time")

add_executable(Ombrast WIN32 src/removal/main_win.cpp)
target_link_libraries(Ombrast PRIVATE winlayer)
stamp_resources(Ombrast Ombrast "Removes the date-time stamp from names")

# GoogleTest from Debian's sources, built with the cross compiler.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_library(test_options INTERFACE)
target_compile_definitions(test_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
  _WIN32_WINNT=0x0A00 WINVER=0x0A00)
target_link_options(test_options INTERFACE -static)

# The platform layer under Wine: real short names, attributes, renames and time conversion.
add_executable(platform_tests
  tests/shared/fs_win_test.cpp
  tests/shared/temp_folder_win.cpp
  tests/stamping/time_win_test.cpp
  src/stamping/date_source_file_win.cpp
)
target_link_libraries(platform_tests PRIVATE stamping_win gtest_main test_options version)
add_dependencies(platform_tests Dovrel Kestrin Ombrast)
set_target_properties(platform_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STAMP_TEST_DIR})
add_test(NAME platform_tests COMMAND platform_tests)

# The programs import nothing but Windows' own DLLs.
add_test(NAME imports COMMAND ${CMAKE_SOURCE_DIR}/tests/imports_check.sh
  ${STAMP_BIN_DIR}/Dovrel.exe ${STAMP_BIN_DIR}/Kestrin.exe ${STAMP_BIN_DIR}/Ombrast.exe)

# End to end: the real programs, driven as a user drives them, on real files.
add_executable(e2e_tests
  tests/e2e/driver_win.cpp
  tests/e2e/session_win.cpp
  tests/shared/temp_folder_win.cpp
  tests/e2e/stamping_e2e_test.cpp
  tests/e2e/removal_e2e_test.cpp
  tests/e2e/fault_table_win.cpp
  tests/e2e/faults_e2e_test.cpp
)
target_link_libraries(e2e_tests PRIVATE winlayer gtest_main test_options user32 gdi32 shell32 comctl32)
target_compile_options(e2e_tests PRIVATE -Wno-conversion)
set_target_properties(e2e_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STAMP_TEST_DIR})
add_dependencies(e2e_tests Dovrel Kestrin Ombrast)
add_test(NAME e2e_tests COMMAND e2e_tests)

include(cmake/bench.cmake)
include(cmake/package.cmake)
