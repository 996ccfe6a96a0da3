# Windows build: the programs, linked statically so that they import nothing but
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
# The batch's files of one job each are compiled as the one unit they were written as, so that
# the compiler inlines across them as it did and the programs stay their size.
set_source_files_properties(src/core/batch.cpp src/core/nesting.cpp src/core/reversal.cpp
  src/core/folder_rename.cpp TARGET_DIRECTORY core PROPERTIES UNITY_GROUP batch)
set_target_properties(core PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)

include(cmake/delayload.cmake)

# The Win32 layer shared by the programs.
add_library(winlayer STATIC src/win/path_forms_win.cpp src/win/item_reads_win.cpp
  src/win/long_names_win.cpp src/win/rename_win.cpp src/win/program_file_win.cpp
  src/win/whole_file_win.cpp src/win/ansi_win.cpp src/win/error_text_win.cpp
  src/win/folder_facts_win.cpp
  src/win/thread_values_win.cpp
  src/win/ui_win.cpp src/win/dpi_win.cpp src/win/common_controls_win.cpp
  src/win/message_box_win.cpp src/win/message_loop_win.cpp src/window/drop_form_win.cpp
  src/window/drop_form_queue_win.cpp
  src/window/drop_form_progress_win.cpp src/window/drop_form_menu_win.cpp
  src/window/drop_form_session_win.cpp src/window/drop_frame_win.cpp
  src/window/batch_input_win.cpp src/window/job_box_win.cpp src/window/job_thread_win.cpp
  src/window/batch_job_win.cpp src/window/reversal_job_win.cpp src/window/result_line_win.cpp
  src/win/dropped_paths_win.cpp src/win/batch_platform_win.cpp src/programs/program_win.cpp
  src/win/report_win.cpp
  src/win/taskbar_win.cpp src/win/clipboard_win.cpp src/win/sendto_win.cpp)
# The file system's parts compile as one unit, as they did when they were one file: compiled
# apart (each unit inlining the library's code on its own) they made each program about 4.5 KiB
# larger.
set_source_files_properties(src/win/path_forms_win.cpp src/win/item_reads_win.cpp
  src/win/long_names_win.cpp src/win/rename_win.cpp src/win/program_file_win.cpp
  src/win/whole_file_win.cpp src/win/ansi_win.cpp src/win/error_text_win.cpp
  TARGET_DIRECTORY winlayer PROPERTIES UNITY_GROUP file_system)
set_target_properties(winlayer PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
target_link_libraries(winlayer PUBLIC core program_options user32_delay gdi32_delay shell32_delay
  comctl32_delay ole32_delay)

add_library(stamping_win STATIC
  src/win/stamp_platform_win.cpp
  src/win/settings_look_win.cpp
  src/win/date_source_win.cpp
  src/win/read_only_file_win.cpp
  src/win/time_win.cpp
  src/window/form1_win.cpp
  src/window/form2_win.cpp
)
# The stamp platform's parts compile as one unit, as they did when they were one file: apart they
# made Fotrel about 1.5 KiB larger.
set_source_files_properties(src/win/stamp_platform_win.cpp src/win/settings_look_win.cpp
  src/win/date_source_win.cpp src/win/read_only_file_win.cpp
  TARGET_DIRECTORY stamping_win PROPERTIES UNITY_GROUP stamp_platform)
set_target_properties(stamping_win PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
target_link_libraries(stamping_win PUBLIC winlayer)

add_library(removal_win STATIC src/win/removal_platform_win.cpp src/window/removal_form_win.cpp)
target_link_libraries(removal_win PUBLIC winlayer)

# Declares a program: its kind (stamping or removal: the start, the windows and the routes it
# shares with the programs of that kind), the source file that makes it this program (its name
# and, for a stamping program, its date source), which dates a stamping program's source gives
# (DATES: modified, clock or capture, the last falling back on modified for a file without a
# capture time), the icon's colours (ICON: the tools/make_icon.py colour name; the shared icon
# when none) and the description of its version resource. Each is appended to STAMP_PROGRAMS,
# STAMP_PROGRAM_KINDS and STAMP_PROGRAM_DATES, which the package, the imports check, the
# benchmark and the tests read.
function(stamp_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "KIND;VARIANT;DATES;ICON;DESCRIPTION" "")
  add_executable(${name} WIN32 src/programs/${arg_KIND}_main_win.cpp ${arg_VARIANT}
    src/win/library_errors_win.cpp src/win/static_guards_win.cpp src/win/res/app.rc)
  target_link_libraries(${name} PRIVATE ${arg_KIND}_win)
  set(info_dir ${CMAKE_BINARY_DIR}/res/${name})
  set(icon ${CMAKE_SOURCE_DIR}/src/win/res/app.ico)
  if(arg_ICON)
    set(icon ${CMAKE_SOURCE_DIR}/src/win/res/${arg_ICON}.ico)
  endif()
  if(NOT arg_DATES)
    set(arg_DATES none)
  endif()
  # The Japanese description is the program's line of the texts (kDescription<name>), in UTF-8,
  # which the script reads under its code page 65001.
  set(texts ${CMAKE_SOURCE_DIR}/src/core/texts.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${texts})
  file(STRINGS ${texts} line REGEX "kDescription${name}\\[\\] = u\"" ENCODING UTF-8)
  string(REGEX REPLACE ".* = u\"([^\"]*)\".*" "\\1" description_ja "${line}")
  if(NOT line OR description_ja STREQUAL line)
    message(FATAL_ERROR "src/core/texts.h has no line kDescription${name}[] = u\"...\";")
  endif()
  # The program's name, which its windows and messages carry, from this call alone.
  file(CONFIGURE OUTPUT ${info_dir}/program_name.cpp CONTENT
    "// The program's name, as its stamp_program call in cmake/windows.cmake gives it.\n#include \"core/program_name.h\"\n\nnamespace stamp {\n\nconst char16_t* const kProgramName = u\"${name}\";\n\n}  // namespace stamp\n")
  target_sources(${name} PRIVATE ${info_dir}/program_name.cpp)
  file(CONFIGURE OUTPUT ${info_dir}/app_info.h CONTENT
    "#define APP_NAME \"${name}\"\n#define APP_FILE \"${name}.exe\"\n#define APP_DESCRIPTION \"${arg_DESCRIPTION}\"\n#define APP_DESCRIPTION_JA \"${description_ja}\"\n#define APP_ICON \"${icon}\"\n")
  set_property(SOURCE src/win/res/app.rc APPEND PROPERTY OBJECT_DEPENDS ${icon})
  target_include_directories(${name} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${info_dir}>)
  target_link_options(${name} PRIVATE -static -municode -Wl,--gc-sections -s)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STAMP_BIN_DIR})
  set(STAMP_PROGRAMS ${STAMP_PROGRAMS} ${name} PARENT_SCOPE)
  set(STAMP_PROGRAM_KINDS ${STAMP_PROGRAM_KINDS} ${arg_KIND} PARENT_SCOPE)
  set(STAMP_PROGRAM_DATES ${STAMP_PROGRAM_DATES} ${arg_DATES} PARENT_SCOPE)
endfunction()
# The resource compiler's dependencies do not name the manifests the script takes in.
set_source_files_properties(src/win/res/app.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/src/win/res/app.manifest;${CMAKE_SOURCE_DIR}/src/win/res/controls.manifest;${CMAKE_SOURCE_DIR}/src/win/res/manifest_ids.h")

stamp_program(Dovrel KIND stamping VARIANT src/programs/dovrel_win.cpp DATES modified
  DESCRIPTION "Stamps names with their last-modification date-time")
stamp_program(Kestrin KIND stamping VARIANT src/programs/kestrin_win.cpp DATES clock
  DESCRIPTION "Stamps names with the current date-time")
stamp_program(Ombrast KIND removal VARIANT src/programs/ombrast_win.cpp
  DESCRIPTION "Removes the date-time stamp from names")
stamp_program(Fotrel KIND stamping VARIANT src/programs/fotrel_win.cpp DATES capture ICON fotrel
  DESCRIPTION "Stamps names with the date-time a photo or video was taken")

# A DATES value's enumerator: k and the value with its first letter in capitals (created: kCreated).
function(dates_enumerator dates out)
  string(SUBSTRING ${dates} 0 1 first)
  string(TOUPPER ${first} first)
  string(SUBSTRING ${dates} 1 -1 rest)
  set(${out} k${first}${rest} PARENT_SCOPE)
endfunction()
# The kinds of dates are those the calls declare, each once, kNone (a program that removes stamps)
# first and the others in the order they are first declared.
set(dates_kinds none ${STAMP_PROGRAM_DATES})
list(REMOVE_DUPLICATES dates_kinds)
set(dates_enumerators "")
foreach(dates IN LISTS dates_kinds)
  dates_enumerator(${dates} enumerator)
  list(APPEND dates_enumerators ${enumerator})
endforeach()
list(JOIN dates_enumerators ", " dates_enumerators)
list(JOIN dates_kinds "\", \"" dates_values)
# The same list for the tests' sources: each program's name, whether it stamps, which dates, and
# the Japanese description its version resource carries.
set(program_rows "")
foreach(program kind dates IN ZIP_LISTS STAMP_PROGRAMS STAMP_PROGRAM_KINDS STAMP_PROGRAM_DATES)
  set(stamps false)
  if(kind STREQUAL "stamping")
    set(stamps true)
  endif()
  dates_enumerator(${dates} enumerator)
  string(APPEND program_rows
    "    {u\"${program}\", ${stamps}, Dates::${enumerator}, texts::kDescription${program}},\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/programs/declared_programs.h CONTENT [[
// The programs the build declares (stamp_program in cmake/windows.cmake), in their order.
#pragma once

#include "core/texts.h"

namespace stamp {

// What a stamping program stamps, one enumerator for each DATES value the calls declare: modified
// (the item's modification time), clock, capture (the capture time a file holds, its modification
// time when it holds none), and so on. kNone: a program that removes stamps.
enum class Dates { @dates_enumerators@ };
// Each kind's DATES value, as the calls declare it ("none" for kNone), by its enumerator.
inline constexpr const char* kDatesValues[] = {"@dates_values@"};
inline constexpr const char* DatesValue(Dates dates) {
  return kDatesValues[static_cast<int>(dates)];
}

struct DeclaredProgram {
  const char16_t* name;
  bool stamps;
  Dates dates;
  const char16_t* descriptionJa;
};

inline constexpr DeclaredProgram kDeclaredPrograms[] = {
@program_rows@};

}  // namespace stamp
]] @ONLY)
add_library(declared_programs INTERFACE)
target_include_directories(declared_programs INTERFACE ${CMAKE_BINARY_DIR}/programs)

# GoogleTest from Debian's sources, built with the cross compiler.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_library(test_options INTERFACE)
target_compile_definitions(test_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
  _WIN32_WINNT=0x0A00 WINVER=0x0A00)
target_link_options(test_options INTERFACE -static)

# The platform layer under Wine: real short names, attributes, renames, time conversion, the
# reading of a drop, the modal loop, a paste and the Send To shortcut.
add_executable(platform_tests
  tests/shared/fs_win_test.cpp
  tests/shared/folder_facts_win_test.cpp
  tests/shared/ui_win_test.cpp
  tests/shared/report_win_test.cpp
  tests/shared/drop_form_win_test.cpp
  tests/shared/job_thread_win_test.cpp
  tests/shared/rename_log_win_test.cpp
  tests/shared/clipboard_win_test.cpp
  tests/shared/sendto_win_test.cpp
  tests/shared/upcase_win_test.cpp
  tests/shared/temp_folder_win.cpp
  tests/stamping/time_win_test.cpp
  tests/stamping/positional_win_test.cpp
  src/programs/dovrel_win.cpp ${CMAKE_BINARY_DIR}/res/Dovrel/program_name.cpp
)
target_link_libraries(platform_tests PRIVATE stamping_win declared_programs gtest_main test_options
  version)
add_dependencies(platform_tests ${STAMP_PROGRAMS})
set_target_properties(platform_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STAMP_TEST_DIR})
add_test(NAME platform_tests COMMAND platform_tests)
# The captions' fonts at 120, 150 and 200 %, and the report at 200 % (platform_tests runs them at
# 96), each DPI in a session of its own.
foreach(dpi 120 144 192)
  set(filter EveryDpi.*)
  if(dpi EQUAL 192)
    set(filter EveryDpi.*:ReportDpi.*)
  endif()
  add_test(NAME platform_dpi_${dpi} COMMAND platform_tests --gtest_filter=${filter})
  set_tests_properties(platform_dpi_${dpi} PROPERTIES ENVIRONMENT WINE_SESSION_DPI=${dpi})
endforeach()

# The programs import nothing but Windows' own DLLs.
list(TRANSFORM STAMP_PROGRAMS PREPEND ${STAMP_BIN_DIR}/ OUTPUT_VARIABLE program_files)
list(TRANSFORM program_files APPEND .exe)
add_test(NAME imports COMMAND ${CMAKE_SOURCE_DIR}/tests/imports_check.sh ${program_files})

# End to end: the real programs, driven as a user drives them, on real files.
add_executable(e2e_tests
  tests/e2e/driver_win.cpp
  tests/e2e/session_win.cpp
  tests/shared/temp_folder_win.cpp
  tests/e2e/stamping_e2e_test.cpp
  tests/e2e/removal_e2e_test.cpp
  tests/e2e/fault_table_win.cpp
  tests/e2e/faults_e2e_test.cpp
  tests/e2e/batch_e2e_test.cpp
  tests/e2e/window_e2e_test.cpp
  tests/e2e/capture_e2e_test.cpp
  tests/e2e/sidecars_e2e_test.cpp
  tests/e2e/controls_e2e_test.cpp
  tests/e2e/resources_e2e_test.cpp
)
target_link_libraries(e2e_tests PRIVATE winlayer declared_programs gtest_main test_options user32
  gdi32 shell32 comctl32 psapi version)
# The photos and the video of tests/e2e/fixtures (made by its make.sh) as bytes in a header, so
# that the tests write them where the programs read them, with nothing to find at run time.
set(fixture_arrays "")
set(fixture_rows "")
set(index 0)
foreach(fixture photo.jpg photo.heic clip.mp4 nodate.jpg raw.tif)
  set(fixture_file ${CMAKE_SOURCE_DIR}/tests/e2e/fixtures/${fixture})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fixture_file})
  file(READ ${fixture_file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND fixture_arrays "inline constexpr char kFixture${index}[] = {${bytes}};\n")
  string(APPEND fixture_rows "    {u\"${fixture}\", {kFixture${index}, sizeof(kFixture${index})}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fixtures/capture_fixtures.h CONTENT [[
// The files of tests/e2e/fixtures, byte for byte.
#pragma once

#include <string_view>

namespace e2e {

struct CaptureFixture {
  const char16_t* name;
  std::string_view bytes;
};

@fixture_arrays@
inline const CaptureFixture kCaptureFixtures[] = {
@fixture_rows@};

}  // namespace e2e
]] @ONLY)
target_include_directories(e2e_tests PRIVATE ${CMAKE_BINARY_DIR}/fixtures)
target_compile_options(e2e_tests PRIVATE -Wno-conversion)
set_target_properties(e2e_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STAMP_TEST_DIR})
add_dependencies(e2e_tests ${STAMP_PROGRAMS})
add_test(NAME e2e_tests COMMAND e2e_tests --gtest_filter=-HighDpi.*)
# The layouts at 150 %: a new DPI takes effect at the next logon, so the runner sets it and
# starts a session of their own at it (scripts/wine-run.sh).
add_test(NAME e2e_high_dpi COMMAND e2e_tests --gtest_filter=HighDpi.*:EveryDpi.*)
set_tests_properties(e2e_high_dpi PROPERTIES ENVIRONMENT WINE_SESSION_DPI=144)
# What must hold at every DPI, also at 120 and 200 % (e2e_tests runs it at 96).
foreach(dpi 120 192)
  add_test(NAME e2e_dpi_${dpi} COMMAND e2e_tests --gtest_filter=EveryDpi.*)
  set_tests_properties(e2e_dpi_${dpi} PROPERTIES ENVIRONMENT WINE_SESSION_DPI=${dpi})
endforeach()

# The guides' screenshots are staged by this and taken by docs/screenshots.sh.
add_executable(screens tests/e2e/screens_win.cpp tests/e2e/driver_win.cpp tests/e2e/session_win.cpp
  tests/shared/temp_folder_win.cpp)
target_link_libraries(screens PRIVATE winlayer declared_programs gtest test_options user32 gdi32
  shell32 comctl32 psapi)
target_link_options(screens PRIVATE -municode)
target_compile_options(screens PRIVATE -Wno-conversion)
set_target_properties(screens PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STAMP_TEST_DIR})
add_dependencies(screens ${STAMP_PROGRAMS})

include(cmake/bench.cmake)
include(cmake/package.cmake)
