# Install rules: the library (static or shared, whichever this build makes;
# a second build of the other kind installs beside it) with its exported
# CMake targets, the public headers under include/korvane/<layer>/,
# korvaneConfig.cmake with its version file, korvane.pc, and korvane-demo
# when it is built.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(korvane_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/korvane)
if(KORVANE_LIBRARY_TYPE STREQUAL "SHARED_LIBRARY")
  set(korvane_kind shared)
else()
  set(korvane_kind static)
endif()
install(TARGETS korvane EXPORT korvaneTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT korvaneTargets NAMESPACE korvane:: DESTINATION ${korvane_cmake_dir}
  FILE korvane-${korvane_kind}-targets.cmake)

# The public headers of each layer folder, taken when installing (headers
# added later need no edit here), without the internal ones.
foreach(layer ${KORVANE_LAYERS})
  set(excluded)
  foreach(header ${KORVANE_INTERNAL_HEADERS})
    if(header MATCHES "^${layer}/(.*)$")
      list(APPEND excluded PATTERN ${CMAKE_MATCH_1} EXCLUDE)
    endif()
  endforeach()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${layer}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvane/${layer}
    FILES_MATCHING PATTERN "*.h" ${excluded})
endforeach()
install(FILES ${KORVANE_BUILD_INCLUDE}/korvane/korvane.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvane)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/korvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/korvaneConfig.cmake INSTALL_DESTINATION ${korvane_cmake_dir})
# 0.x releases may change the interface with every minor version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/korvaneConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/korvaneConfig.cmake ${PROJECT_BINARY_DIR}/korvaneConfigVersion.cmake
  DESTINATION ${korvane_cmake_dir})

# pkg-config: the prefix is found from the .pc file's own place, so the
# installed tree can be moved or unpacked anywhere.
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
  message(FATAL_ERROR "korvane.pc needs a CMAKE_INSTALL_LIBDIR relative to the prefix")
endif()
file(RELATIVE_PATH KORVANE_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" KORVANE_PC_TO_PREFIX "${KORVANE_PC_TO_PREFIX}")
string(REPLACE ";" ", " KORVANE_PC_REQUIRES "${KORVANE_ICU_PKG_MODULES}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/korvane.pc.in ${PROJECT_BINARY_DIR}/korvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(TARGET korvane-demo AND KORVANE_DEMO)
  # Outside the system's library folders the demo finds the shared library
  # next to its own folder.
  list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES ${CMAKE_INSTALL_FULL_LIBDIR} korvane_system_libdir)
  if(korvane_system_libdir EQUAL -1)
    file(RELATIVE_PATH korvane_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(korvane-demo PROPERTIES INSTALL_RPATH "$ORIGIN/${korvane_bin_to_lib}")
  endif()
  install(TARGETS korvane-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
