# Fails when a plugin source reads a channel value or parses text with an access that throws on a
# value of the wrong kind. An app's build turns library exceptions off, so there such a call ends
# the app instead of raising: std::get, .at( and the std::sto... parsers.
#   cmake -DSOURCE_DIR=<folder> -P check_plugin_sources.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "std::get[ \t]*<" OR line MATCHES "\\.at[ \t]*\\(" OR line MATCHES "std::sto[a-z]+[ \t]*\\(")
      string(APPEND found "\n  ${source}:${number}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Throwing value access in plugin sources (use std::get_if and checked parsing):${found}")
endif()
