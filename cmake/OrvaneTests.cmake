# orvane_add_test: how a folder's test file becomes a test, of the library or of the GUI, alone
# or joined with its folder's others into one program (OrvaneJoinedTests.cmake).

include_guard(GLOBAL)

find_package(GTest REQUIRED)

# GUI tests that guard the memory safety of a reader of untrusted bytes: they run in the
# sanitizer build too, beside the fuzz targets of the GUI's readers (the stored password's hex
# text and its buffer bounds).
set(ORVANE_SANITIZED_GUI_TESTS ground_PasswordHexTest)

# Every GUI test file starts with UnitEnvironment.h (its file's global test environment): the
# precompiled headers hold it, or the compiler puts it first.
function(orvane_gui_test_header target)
  if(ORVANE_PCH)
    orvane_pch(${target} guitest)
  else()
    target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/qapp/UnitEnvironment.h)
  endif()
endfunction()

# A GoogleTest test registered with CTest, one entry per suite (orvane_discover_tests). QAPP
# gives the test a main that makes a QApplication first (widgets need one before any test runs).
# Tests under tests/gui (all QAPP) do not get a program each: `name` is a static library of the
# test's objects, and at the end of the folder orvane_join_gui_tests links all of the folder's
# into one program (two when some are X11), so a folder's GUI tests cost one link of the GUI and
# one listing. Library tests in a folder that calls orvane_join_tests are joined the same way,
# but those marked ALONE: a program that must stand on its own, such as one that checks the
# public header alone is enough, or a GUI test that starts and stops the library itself, which
# the facade the folder's other tests share would not survive (EACH_CASE besides: every case in a
# process of its own). GUI tests are those of tests/gui and those marked GUI; the
# others are the library's. Without ORVANE_GUI_TESTS (or ORVANE_LIBRARY_TESTS) a test of that
# kind is defined (the folder's own lines may name it) but neither built nor registered; the
# GUI tests of ORVANE_SANITIZED_GUI_TESTS are built and registered all the same.
function(orvane_add_test name)
  cmake_parse_arguments(ARG "QAPP;X11;ALONE;GUI;EACH_CASE" "" "SOURCES;LIBS" ${ARGN})
  file(RELATIVE_PATH here ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_QAPP AND NOT ARG_ALONE AND here MATCHES "^tests/gui(/|$)")
    add_library(${name} STATIC ${ARG_SOURCES})
    orvane_warnings(${name})
    orvane_test_code(${name})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} GTest::gtest GTest::gmock)
    orvane_gui_test_header(${name})
    if(NOT ORVANE_GUI_TESTS AND NOT name IN_LIST ORVANE_SANITIZED_GUI_TESTS)
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
      return()
    endif()
    if(ARG_X11)
      set_property(DIRECTORY APPEND PROPERTY ORVANE_GUI_TESTS_X11 ${name})
    else()
      set_property(DIRECTORY APPEND PROPERTY ORVANE_GUI_TESTS ${name})
    endif()
    get_property(joining DIRECTORY PROPERTY ORVANE_GUI_TESTS_JOINING)
    if(NOT joining)
      set_property(DIRECTORY PROPERTY ORVANE_GUI_TESTS_JOINING TRUE)
      cmake_language(DEFER CALL orvane_join_gui_tests)
    endif()
    return()
  endif()
  if(ARG_GUI OR here MATCHES "^tests/gui(/|$)")
    set(wanted ${ORVANE_GUI_TESTS})
  else()
    set(wanted ${ORVANE_LIBRARY_TESTS})
  endif()
  if(ORVANE_JOIN_PROGRAM AND NOT ARG_QAPP AND NOT ARG_ALONE)
    add_library(${name} STATIC ${ARG_SOURCES})
    orvane_warnings(${name})
    orvane_test_code(${name})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} GTest::gtest GTest::gmock)
    orvane_pch(${name} test)
    if(wanted)
      set_property(GLOBAL APPEND PROPERTY ORVANE_JOINED_${ORVANE_JOIN_PROGRAM} ${name})
    else()
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  orvane_warnings(${name})
  orvane_test_code(${name})
  orvane_pch(${name} test)
  orvane_unity(${name})
  if(ARG_QAPP)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvane_qapp_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  orvane_leak_suppressions(${name})
  if(wanted)
    if(ARG_EACH_CASE)
      orvane_discover_tests(${name} "${ARG_X11}" EACH_CASE)
    else()
      orvane_discover_tests(${name} "${ARG_X11}")
    endif()
  else()
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()
