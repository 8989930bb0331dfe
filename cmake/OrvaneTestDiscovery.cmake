# How a built test program becomes CTest entries: its suites are listed right after it is linked
# (OrvaneSuites.cmake writes the entries), so adding a test needs no CMake line of its own.

include_guard(GLOBAL)

# Registers a test program's GoogleTest suites with CTest, one entry each (a suite's cases run in
# one process), and the whole program shuffled as one more entry (see OrvaneSuites.cmake). The list is taken from the program right after it is
# linked. Tests run offscreen; X11 tests (label x11) run on the X server a step of .ci/run of
# their own provides.
# With EACH_CASE every case is an entry of its own, each in a process of its own, and the program
# has no whole entry: for tests whose cases cannot share a process. With SUITES_ONLY the program
# has no whole entry either and CI runs its suites one by one: for a program whose suites still
# leave something behind for the ones after them (the folder sets ORVANE_SUITES_ONLY; a fault to
# mend, not a place to stay).
# A program whose whole run takes minutes of waiting (recordings in real time) sets its target
# property ORVANE_TEST_COST high: CTest starts the entries of highest cost first, and one started
# late ends a parallel run alone.
function(orvane_discover_tests program x11)
  cmake_parse_arguments(ARG "EACH_CASE;SUITES_ONLY" "" "" ${ARGN})
  if(x11)
    set(labels x11)
    set(properties "ENVIRONMENT|QT_QPA_PLATFORM=xcb")
  else()
    set(labels "")
    set(properties "ENVIRONMENT|QT_QPA_PLATFORM=offscreen")
  endif()
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.cmake)
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DOUTPUT=${suites}
            -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -DLABELS=${labels} -DPROPERTIES=${properties}
            -DEACH_CASE=${ARG_EACH_CASE} -DSUITES_ONLY=${ARG_SUITES_ONLY}
            -DWHOLE_COST=$<TARGET_PROPERTY:${program},ORVANE_TEST_COST>
            -P ${CMAKE_SOURCE_DIR}/cmake/OrvaneSuites.cmake
    BYPRODUCTS ${suites} VERBATIM)
  # Until the program is built, one failing entry says so instead of its suites.
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${program}_include.cmake)
  file(CONFIGURE OUTPUT ${include} CONTENT [[
if(EXISTS "@suites@")
  include("@suites@")
else()
  add_test(@program@_NOT_BUILT @program@_NOT_BUILT)
endif()
]] @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
