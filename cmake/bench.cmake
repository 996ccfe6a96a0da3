# The benchmark (scripts/bench.sh): the yardsticks and the driver that times the programs under
# Wine. Windows build only, and not part of `all` (but for the calibration of its instrument, which
# the test command runs): `cmake --build --preset windows --target bench`.
if(NOT WIN32)
  return()
endif()

set(BENCH_DIR ${CMAKE_BINARY_DIR}/bench)

# The programs the build declares, one a line with its kind and its dates, for the scripts that
# run them.
set(program_list "")
foreach(program kind dates IN ZIP_LISTS STAMP_PROGRAMS STAMP_PROGRAM_KINDS STAMP_PROGRAM_DATES)
  string(APPEND program_list "${program} ${kind} ${dates}\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/programs/programs.txt CONTENT "${program_list}")

# A window that renames each dropped path with one MoveFileExW and nothing else, with the
# window DLLs of the programs.
add_executable(bench_baseline WIN32 EXCLUDE_FROM_ALL bench/baseline_win.cpp)
target_link_libraries(bench_baseline PRIVATE program_options warnings
  user32 gdi32 shell32 comctl32)
target_link_options(bench_baseline PRIVATE -static -municode -Wl,--gc-sections -s)

# The same for a program that reads what it renames: each dropped file opened, its first 64 KiB
# read once and closed before its rename.
add_executable(bench_read_baseline WIN32 EXCLUDE_FROM_ALL bench/read_baseline_win.cpp)
target_link_libraries(bench_read_baseline PRIVATE program_options warnings
  user32 gdi32 shell32 comctl32)
target_link_options(bench_read_baseline PRIVATE -static -municode -Wl,--gc-sections -s)

# Renames one file and ends, linked like the programs so that both starts cost the same runtime.
add_executable(bench_one_rename WIN32 EXCLUDE_FROM_ALL bench/one_rename_win.cpp)
target_link_libraries(bench_one_rename PRIVATE program_options warnings)
target_link_options(bench_one_rename PRIVATE -static -municode -Wl,--gc-sections -s)

# The same with the DLLs the stamp programs' windows need, imported and set up at its start:
# what loading them would cost a start.
add_executable(bench_one_rename_ui WIN32 EXCLUDE_FROM_ALL bench/one_rename_win.cpp)
target_compile_definitions(bench_one_rename_ui PRIVATE BENCH_UI_DLLS)
target_link_libraries(bench_one_rename_ui PRIVATE program_options warnings
  user32 gdi32 shell32 comctl32)
target_link_options(bench_one_rename_ui PRIVATE -static -municode -Wl,--gc-sections -s)

# The end-to-end driver the tests play the user with, built here on its own: it is written for
# the tests' looser warnings.
add_library(bench_e2e_driver OBJECT EXCLUDE_FROM_ALL tests/e2e/driver_win.cpp)
target_link_libraries(bench_e2e_driver PRIVATE test_options core)
target_compile_options(bench_e2e_driver PRIVATE -Wno-conversion)

# Starts the programs, drops on their windows through that driver and prints the report: one
# measurement a file.
add_executable(bench_driver EXCLUDE_FROM_ALL
  bench/common_win.cpp
  bench/figures_win.cpp
  bench/files_win.cpp
  bench/drop_route_win.cpp
  bench/call_trace_win.cpp
  bench/command_line_win.cpp
  bench/report_win.cpp
  bench/report_drops_win.cpp
  bench/report_counts_win.cpp
  bench/take_back_win.cpp
  bench/repeated_drops_win.cpp
  bench/kernel_win.cpp
  $<TARGET_OBJECTS:bench_e2e_driver>)
target_link_libraries(bench_driver PRIVATE warnings declared_programs test_options core user32 gdi32
  shell32 comctl32 psapi)
target_link_options(bench_driver PRIVATE -municode)

set_target_properties(bench_baseline bench_read_baseline bench_one_rename bench_one_rename_ui bench_driver PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${BENCH_DIR})

add_custom_target(bench DEPENDS bench_baseline bench_read_baseline bench_one_rename bench_one_rename_ui bench_driver
  bench_spin ${STAMP_PROGRAMS})

# The instrument's calibration, built with everything and run by the test command, so that the
# counts the benchmark reads cannot silently go wrong: a target that spins a known CPU time must
# be read that time.
add_executable(bench_spin bench/spin_win.cpp)
target_link_libraries(bench_spin PRIVATE program_options warnings)
target_link_options(bench_spin PRIVATE -static -municode)
add_executable(bench_calibrate bench/calibrate_win.cpp bench/kernel_win.cpp)
target_link_libraries(bench_calibrate PRIVATE program_options warnings shell32 psapi)
target_link_options(bench_calibrate PRIVATE -static -municode)
set_target_properties(bench_spin bench_calibrate PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${BENCH_DIR})
add_dependencies(bench_calibrate bench_spin)
add_test(NAME bench_calibration COMMAND bench_calibrate)
