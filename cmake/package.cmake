# The release package: `cmake --build --preset windows --target package` writes
# build/windows/package/DateStamp-<version>-win64.zip, one folder holding the programs declared,
# the user guide in Japanese and in English, and the license. The programs need nothing else:
# they are linked statically, and Dovrel and Kestrin keep their setting beside themselves.
if(NOT WIN32)
  return()
endif()

install(TARGETS ${STAMP_PROGRAMS} RUNTIME DESTINATION .)
# Plain text on the user's side, so that a double-click opens them in Notepad.
install(FILES docs/guide-ja.md DESTINATION . RENAME guide-ja.txt)
install(FILES docs/guide-en.md DESTINATION . RENAME guide-en.txt)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME DateStamp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME DateStamp-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# One folder in the archive: unpacked anywhere, the programs and their settings stay together.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
