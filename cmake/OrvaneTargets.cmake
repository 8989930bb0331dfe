# Helpers shared by every folder's CMakeLists.txt.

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

# Our own code builds with warnings as errors; stand-ins for outside code and
# tests use the same flags so nothing slips through.
function(orvane_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Werror -Wno-unused-parameter>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Werror -Wno-unused-parameter>
    # Qt's logging-category macros expand to a variadic macro with no arguments.
    $<$<CXX_COMPILER_ID:Clang>:-Wno-gnu-zero-variadic-macro-arguments>)
endfunction()

if(ORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The leak checker's list of outside libraries whose leaks are not ours, compiled into a test
# program itself (the runtime looks the list up by name, so it cannot come from an archive).
function(orvane_leak_suppressions target)
  if(ORVANE_SANITIZE)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/LeakSuppressions.cpp)
  endif()
endfunction()

find_package(Qt6 REQUIRED COMPONENTS Core)
set(CMAKE_AUTOMOC ON)
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)
include(GoogleTest)

# A GoogleTest executable registered with CTest. GUI tests run offscreen; QAPP gives the
# test a main that makes a QApplication first (widgets need one before any test runs).
# X11 marks a test that needs a real X server (label x11, the xcb platform): the ordinary runs
# leave those out and tests/gui/x11/run-x11 runs them on a private display. The listing at
# build time still runs offscreen, without a display.
function(orvane_add_test name)
  cmake_parse_arguments(ARG "QAPP;X11" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  orvane_warnings(${name})
  if(ARG_QAPP)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvane_qapp_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  orvane_leak_suppressions(${name})
  if(ARG_X11)
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" LABELS x11)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# One part of the client library: an object library compiled with hidden symbols, so
# that only the exports marked in the public header leave libPelkClient.so. The parts
# are joined in client/CMakeLists.txt into PelkClient (shared) and PelkClientStatic
# (the same objects, for tests that reach inside).
function(orvane_client_part name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  orvane_warnings(${name})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${name} PRIVATE PELK_BUILDING_LIBRARY)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/client)
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_LIBS})
  if(ORVANE_FUZZ)
    # Coverage feedback for the fuzz targets that drive the library through its functions.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVANE_CLIENT_PARTS ${name})
endfunction()

# A Google Benchmark program (never registered with CTest); nothing is built when ORVANE_BENCH
# is off. DEPENDS names targets the benchmark starts at run time (such as devicesim), built
# first when they exist in this tree.
function(orvane_add_bench name)
  if(NOT ORVANE_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  orvane_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  foreach(dependency IN LISTS ARG_DEPENDS)
    if(TARGET ${dependency})
      add_dependencies(${name} ${dependency})
    endif()
  endforeach()
endfunction()

# A libFuzzer target (clang, ORVANE_FUZZ) run for a bounded time as a CTest test. ARGS are
# further fuzzer arguments (seed, corpus folders, -max_len …). NO_RUN leaves the test to the
# caller, for targets whose run needs a corpus prepared first.
function(orvane_add_fuzz_test name)
  if(NOT ORVANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_RUN" "" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  orvane_warnings(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # The tests' header-only helpers (no link to their library, which brings GoogleTest).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  orvane_leak_suppressions(${name})
  if(NOT ARG_NO_RUN)
    add_test(NAME ${name} COMMAND ${name} -max_total_time=20 -rss_limit_mb=2048 ${ARG_ARGS})
  endif()
endfunction()

# One part of the GUI program: an object library of one gui/ folder. The parts are joined in
# gui/CMakeLists.txt into the shared OrvaneGui, which the Orvane program, the GUI tests and
# the tools link. A folder without sources yet adds nothing.
function(orvane_gui_part name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_library(${name} OBJECT ${ARG_SOURCES})
  orvane_warnings(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/gui)
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets PelkClient ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY ORVANE_GUI_PARTS ${name})
endfunction()
