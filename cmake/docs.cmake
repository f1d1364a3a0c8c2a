# The API reference (target `docs`, run by `make docs`): Doxygen over the
# public headers into docs/api/html/ of the build folder.
# KORVANE_DOCS_WARN_AS_ERROR=FAIL_ON_WARNINGS makes every Doxygen warning
# fail the target (the package check does).
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  return()
endif()
set(KORVANE_DOCS_WARN_AS_ERROR NO CACHE STRING "Doxygen's WARN_AS_ERROR for the API reference (NO, YES, FAIL_ON_WARNINGS)")
set(KORVANE_DOCS_DIR ${PROJECT_BINARY_DIR}/docs/api)
set(KORVANE_DOCS_INPUT "${PROJECT_SOURCE_DIR}/docs/api.md")
set(korvane_docs_depends ${PROJECT_SOURCE_DIR}/docs/api.md ${PROJECT_SOURCE_DIR}/scripts/doxygen-filter)
# Read through the build tree's include/korvane links, so that the pages
# name each header as a program includes it (<korvane/views/view.h>).
foreach(header ${KORVANE_PUBLIC_HEADERS})
  string(APPEND KORVANE_DOCS_INPUT " \\\n    ${KORVANE_BUILD_INCLUDE}/korvane/${header}")
  list(APPEND korvane_docs_depends ${PROJECT_SOURCE_DIR}/${header})
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
add_custom_command(OUTPUT ${KORVANE_DOCS_DIR}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KORVANE_DOCS_DIR}
  COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/Doxyfile
  DEPENDS ${korvane_docs_depends} ${PROJECT_BINARY_DIR}/Doxyfile
  COMMENT "API reference in ${KORVANE_DOCS_DIR}/html"
  VERBATIM)
add_custom_target(docs DEPENDS ${KORVANE_DOCS_DIR}/html/index.html)
