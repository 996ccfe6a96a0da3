# The benchmark (scripts/bench.sh): the yardsticks and the driver that times the programs under
# Wine. Windows build only, and not part of `all`: `cmake --build --preset windows --target bench`.
if(NOT WIN32)
  return()
endif()

set(BENCH_DIR ${CMAKE_BINARY_DIR}/bench)

# A window that renames each dropped path with one MoveFileExW and nothing else, with the
# window DLLs of the programs.
add_executable(bench_baseline WIN32 EXCLUDE_FROM_ALL bench/baseline_win.cpp)
target_link_libraries(bench_baseline PRIVATE program_options warnings
  user32 gdi32 shell32 comctl32)
target_link_options(bench_baseline PRIVATE -static -municode -Wl,--gc-sections -s)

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

# Starts the programs, drops on their frames through the end-to-end driver, and times the
# programs' own calls one at a time; it takes the settings file the way Dovrel does, so it is
# built with Dovrel's date source.
add_executable(bench_driver EXCLUDE_FROM_ALL bench/bench_win.cpp tests/e2e/driver_win.cpp
  src/stamping/dovrel_win.cpp)
target_link_libraries(bench_driver PRIVATE stamping_win psapi)
target_compile_options(bench_driver PRIVATE -Wno-conversion)
target_link_options(bench_driver PRIVATE -static -municode)

set_target_properties(bench_baseline bench_one_rename bench_one_rename_ui bench_driver PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${BENCH_DIR})

add_custom_target(bench DEPENDS bench_baseline bench_one_rename bench_one_rename_ui bench_driver
  Dovrel Kestrin Ombrast)
