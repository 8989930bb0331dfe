# Which folders a configuration takes in, and in what order. A restricted build (ORVANE_ONLY)
# keeps a folder, the tests and benchmarks that mirror it and the shared test helpers, and
# leaves the rest out; every folder's CMakeLists.txt adds its children through these helpers.

include_guard(GLOBAL)

# True when ORVANE_ONLY is empty or relates to `folder` (one is a prefix of the other).
# tests/ and bench/ mirror the source tree, so tests/codecs/lumacor is wanted with
# codecs/lumacor; tests/support always comes along with any test folder.
function(orvane_folder_wanted folder out)
  if(ORVANE_ONLY STREQUAL "")
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  set(subject "${folder}")
  if(subject MATCHES "^(tests|bench)(/(.*))?$")
    set(subject "${CMAKE_MATCH_3}")
    if(subject STREQUAL "" OR subject MATCHES "^support(/|$)")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endif()
  foreach(prefix IN LISTS ORVANE_ONLY)
    string(FIND "${subject}/" "${prefix}/" at_start)
    string(FIND "${prefix}/" "${subject}/" inside)
    if(at_start EQUAL 0 OR inside EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Adds a sub-folder (path relative to the source root) when it exists and is wanted.
function(orvane_add_folder folder)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
    return()
  endif()
  orvane_folder_wanted(${folder} wanted)
  if(wanted)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${folder} ${CMAKE_BINARY_DIR}/${folder})
  endif()
endfunction()

# Adds every existing child folder of the current folder, in alphabetical order,
# except those named in the optional FIRST list, which come first in that order.
function(orvane_add_children)
  cmake_parse_arguments(ARG "" "" "FIRST" ${ARGN})
  file(RELATIVE_PATH here ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  set(ordered ${ARG_FIRST})
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND NOT child IN_LIST ordered)
      list(APPEND ordered ${child})
    endif()
  endforeach()
  foreach(child IN LISTS ordered)
    orvane_add_folder(${here}/${child})
  endforeach()
endfunction()
