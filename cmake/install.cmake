# Install rules: the libraries with their exported CMake targets, the
# headers under include/korvane/ in the folder layout, korvaneConfig.cmake
# with its version file, and korvane.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(korvane_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/korvane)
set(korvane_targets korvane)
foreach(layer ${KORVANE_LAYERS})
  list(APPEND korvane_targets korvane_${layer})
endforeach()
install(TARGETS ${korvane_targets} EXPORT korvaneTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT korvaneTargets NAMESPACE korvane:: DESTINATION ${korvane_cmake_dir})

# Every header of each layer folder, taken when installing, so headers added
# later need no edit here.
foreach(layer ${KORVANE_LAYERS})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${layer}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvane/${layer}
    FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${KORVANE_BUILD_INCLUDE}/korvane/korvane.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvane)
# The framework's headers include each other as "views/view.h"; installed,
# they say "korvane/views/view.h", so a user's include path needs only the
# include folder and the framework's folder names cannot meet a user's own.
string(REPLACE ";" "|" korvane_layer_alternatives "${KORVANE_LAYERS}")
install(CODE "set(KORVANE_INSTALLED_HEADERS \"${CMAKE_INSTALL_INCLUDEDIR}/korvane\")
set(KORVANE_LAYER_ALTERNATIVES \"${korvane_layer_alternatives}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/installed-includes.cmake)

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
