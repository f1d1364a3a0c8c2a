# Run by `cmake --install`: turns the includes between the framework's
# installed headers from "views/view.h" into "korvane/views/view.h".
# KORVANE_INSTALLED_HEADERS (the headers' folder below the prefix) and
# KORVANE_LAYER_ALTERNATIVES (the layer folder names joined by "|") are set
# by the install rules.
file(GLOB_RECURSE headers "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KORVANE_INSTALLED_HEADERS}/*.h")
foreach(header ${headers})
  file(READ ${header} text)
  string(REGEX REPLACE "#include \"(${KORVANE_LAYER_ALTERNATIVES})/" "#include \"korvane/\\1/" rewritten "${text}")
  if(NOT rewritten STREQUAL text)
    file(WRITE ${header} "${rewritten}")
  endif()
endforeach()
