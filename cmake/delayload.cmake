# The window DLLs are imported with delayed loading: a start from the command line that shows
# nothing never loads them (under Wine, loading them costs a start most of its time), and when
# they are loaded it is after the program has limited DLL search to the system folder.
# A delay-load import library is made from each DLL's ordinary MinGW import library.
find_program(STAMP_NM NAMES ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-nm x86_64-w64-mingw32-nm REQUIRED)
find_program(STAMP_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)

function(stamp_delay_library name dll)
  find_file(import_library lib${name}.a PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  execute_process(COMMAND ${STAMP_NM} --defined-only ${import_library}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL " I __imp_[A-Za-z0-9_]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE " I __imp_" "")
  list(REMOVE_DUPLICATES imports)
  list(JOIN imports "\n" exports)
  set(def ${CMAKE_BINARY_DIR}/delay/${name}.def)
  file(WRITE ${def} "LIBRARY ${dll}\nEXPORTS\n${exports}\n")
  set(output ${CMAKE_BINARY_DIR}/delay/lib${name}_delay.a)
  add_custom_command(OUTPUT ${output}
    COMMAND ${STAMP_DLLTOOL} --input-def ${def} --dllname ${dll} --output-delaylib ${output}
    DEPENDS ${def} VERBATIM)
  add_custom_target(${name}_delay_library DEPENDS ${output})
  add_library(${name}_delay STATIC IMPORTED GLOBAL)
  set_target_properties(${name}_delay PROPERTIES IMPORTED_LOCATION ${output})
  add_dependencies(${name}_delay ${name}_delay_library)
  unset(import_library CACHE)
endfunction()

stamp_delay_library(user32 USER32.dll)
stamp_delay_library(gdi32 GDI32.dll)
stamp_delay_library(shell32 SHELL32.dll)
stamp_delay_library(comctl32 COMCTL32.dll)
stamp_delay_library(ole32 OLE32.dll)
