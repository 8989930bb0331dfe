# Joined test programs: a folder's test files linked into one program, so a folder's tests cost
# one link of the library or the GUI and one listing instead of one per file.

include_guard(GLOBAL)

# Joins the library tests (orvane_add_test without QAPP or ALONE) of the calling folder and of
# the folders below it into one program, `program`, as tests/gui folders are joined: a link of
# the library and a listing for the lot instead of one each. Each suite is still a CTest entry
# of its own, run in a process of its own.
function(orvane_join_tests program)
  set(ORVANE_JOIN_PROGRAM ${program} PARENT_SCOPE)
  # A deferred call reads its arguments when it runs: the name goes in as written text.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL orvane_link_joined_tests [[${program}]])")
endfunction()

function(orvane_link_joined_tests program)
  get_property(tests GLOBAL PROPERTY ORVANE_JOINED_${program})
  if(NOT tests)
    return()
  endif()
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${program}.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// The tests of ${program}, in one program.\n")
  add_executable(${program} ${stub})
  set_target_properties(${program} PROPERTIES AUTOMOC OFF)
  if(ORVANE_UNITY)
    orvane_unity_of_tests(${program}_objects "${tests}" test)
    set(tests ${program}_objects)
  endif()
  string(JOIN "," whole ${tests})
  target_link_libraries(${program} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${whole}>"
                        GTest::gtest GTest::gtest_main GTest::gmock)
  orvane_leak_suppressions(${program})
  orvane_discover_tests(${program} FALSE)
endfunction()

# A unity build cannot batch the files of a folder's joined tests while each is a library of its
# own: `library` takes the sources of all of `tests`, with what they link, include, define and
# wait for, and compiles them in batches; the tests' own libraries stay defined (the folder's
# lines may name them) but are not built. `kind` is guitest for the GUI's tests, test for the
# library's.
function(orvane_unity_of_tests library tests kind)
  add_library(${library} STATIC)
  orvane_warnings(${library})
  orvane_test_code(${library})
  foreach(test IN LISTS tests)
    get_target_property(sources ${test} SOURCES)
    get_target_property(folder ${test} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
      target_sources(${library} PRIVATE ${source})
    endforeach()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
      get_target_property(values ${test} ${property})
      if(values)
        set_property(TARGET ${library} APPEND PROPERTY ${property} ${values})
      endif()
    endforeach()
    get_target_property(waits ${test} MANUALLY_ADDED_DEPENDENCIES)
    if(waits)
      add_dependencies(${library} ${waits})
    endif()
    set_target_properties(${test} PROPERTIES EXCLUDE_FROM_ALL ON)
  endforeach()
  # A static library passes what it links on (as $<LINK_ONLY:…>), and resources as objects.
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(links ${library} ${property})
    list(REMOVE_DUPLICATES links)
    set_target_properties(${library} PROPERTIES ${property} "${links}")
  endforeach()
  if(kind STREQUAL "guitest")
    orvane_gui_test_header(${library})
  else()
    orvane_pch(${library} ${kind})
  endif()
  # The tests' moc file is empty but for a test header with Q_OBJECT: loading the tests'
  # precompiled headers (some 200 MB) for it would cost more than compiling it without.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${library}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  orvane_unity(${library})
endfunction()

# The programs of a tests/gui folder (see orvane_add_test), named after the folder:
# tests/gui/shell gives gui_shell_tests (and gui_shell_x11_tests for its X11 tests). Every
# object of every test goes in whole: a test registers itself and is named by nobody.
function(orvane_join_gui_tests)
  file(RELATIVE_PATH here ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" stem "${here}")
  foreach(x11 FALSE TRUE)
    if(x11)
      get_property(tests DIRECTORY PROPERTY ORVANE_GUI_TESTS_X11)
      set(program ${stem}_x11_tests)
      if(stem MATCHES "_x11$")
        set(program ${stem}_tests)
      endif()
    else()
      get_property(tests DIRECTORY PROPERTY ORVANE_GUI_TESTS)
      set(program ${stem}_tests)
    endif()
    if(NOT tests)
      continue()
    endif()
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${program}.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT "// The GUI tests of tests/${here}, in one program.\n")
    add_executable(${program} ${stub})
    if(ORVANE_UNITY)
      orvane_unity_of_tests(${program}_objects "${tests}" guitest)
      set(tests ${program}_objects)
    endif()
    string(JOIN "," whole ${tests})
    target_link_libraries(${program} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${whole}>"
                          orvane_qapp_test_main GTest::gtest GTest::gmock)
    orvane_leak_suppressions(${program})
    get_property(suites_only DIRECTORY PROPERTY ORVANE_SUITES_ONLY)
    if(suites_only)
      orvane_discover_tests(${program} ${x11} SUITES_ONLY)
    else()
      orvane_discover_tests(${program} ${x11})
    endif()
  endforeach()
endfunction()
