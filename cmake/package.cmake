# The release package: `cmake --build --preset windows --target package` writes
# build/windows/package/DateStamp-<version>-win64.zip, one folder holding the programs declared,
# the user guide in Japanese and in English with its screenshots, and the license. The programs need nothing else:
# they are linked statically, and the stamping programs keep their setting beside themselves.
if(NOT WIN32)
  return()
endif()

install(TARGETS ${STAMP_PROGRAMS} RUNTIME DESTINATION .)
# Plain text on the user's side, so that a double-click opens them in Notepad.
# Converted at build time to the bytes every Notepad reads right (cmake/guide_text.cmake).
set(STAMP_GUIDES)
foreach(language ja en)
  set(guide ${CMAKE_BINARY_DIR}/guides/guide-${language}.txt)
  add_custom_command(OUTPUT ${guide}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/docs/guide-${language}.md
      -DOUTPUT=${guide} -P ${CMAKE_SOURCE_DIR}/cmake/guide_text.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide-${language}.md ${CMAKE_SOURCE_DIR}/cmake/guide_text.cmake
    VERBATIM)
  list(APPEND STAMP_GUIDES ${guide})
endforeach()
add_custom_target(guides ALL DEPENDS ${STAMP_GUIDES})
install(FILES ${STAMP_GUIDES} DESTINATION .)
# The screenshots the guides name, beside them as the guides name them (images/...).
install(DIRECTORY docs/images DESTINATION .)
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

# The guides as a user unpacks them from the package: built by CPack into a folder of the test's
# own, so that the package the README names is left alone.
add_test(NAME package_guides COMMAND ${CMAKE_COMMAND}
  -DCPACK=${CMAKE_CPACK_COMMAND} -DCPACK_CONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake
  -DWORK=${CMAKE_BINARY_DIR}/tests/package -DSOURCES=${CMAKE_SOURCE_DIR}/docs
  -P ${CMAKE_SOURCE_DIR}/tests/package_guides_check.cmake)
