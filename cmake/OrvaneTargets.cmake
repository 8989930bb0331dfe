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

# moc reads every header a class's header includes, the whole C++ standard library too, though
# no standard header changes what it writes: without them its output is the same and a header
# takes half the time (moc was a third of a clean build's time). The standard library's own
# directories are those the C++ compiler searches and the C compiler does not; a wrapper leaves
# them out of moc's search path, and every target with AUTOMOC runs moc through it.
set(ORVANE_MOC_SKIPPED)
foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  if(NOT dir IN_LIST CMAKE_C_IMPLICIT_INCLUDE_DIRECTORIES)
    list(APPEND ORVANE_MOC_SKIPPED "-I${dir}")
  endif()
endforeach()
if(ORVANE_MOC_SKIPPED)
  get_target_property(ORVANE_MOC_EXECUTABLE Qt6::moc LOCATION)
  string(REPLACE ";" "|" ORVANE_MOC_SKIPPED_PATTERN "${ORVANE_MOC_SKIPPED}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/orvane-moc.in ${CMAKE_BINARY_DIR}/orvane-moc @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  function(orvane_moc_through_wrapper dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/orvane-moc)
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
      orvane_moc_through_wrapper(${subdir})
    endforeach()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL orvane_moc_through_wrapper ${CMAKE_SOURCE_DIR})
endif()
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)

# Registers a test program's GoogleTest suites with CTest, one entry each (a suite's cases run in
# one process), and the whole program shuffled as one more entry (see OrvaneSuites.cmake). The list is taken from the program right after it is
# linked. Tests run offscreen; X11 tests (label x11) run on the X server a step of .ci/run of
# their own provides.
# With EACH_CASE every case is an entry of its own, each in a process of its own, and the program
# has no whole entry: for tests whose cases cannot share a process. With SUITES_ONLY the program
# has no whole entry either and CI runs its suites one by one: for a program whose suites still
# leave something behind for the ones after them (the folder sets ORVANE_SUITES_ONLY; a fault to
# mend, not a place to stay).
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

# GUI tests that guard the memory safety of a reader of untrusted bytes: they run in the
# sanitizer build too, beside the fuzz targets of the GUI's readers (the stored password's hex
# text and its buffer bounds).
set(ORVANE_SANITIZED_GUI_TESTS shell_PasswordHexTest)

# Unity builds: a target's files compiled together, one compiler run parsing the shared Qt and
# GUI headers and instantiating their templates once. Most of a GUI file's cost is those headers,
# so a whole folder in one run costs about a third of the same files in batches of eight. A build
# from scratch (CI, a first run) takes much less time; keep it off while editing, where a change
# recompiles the whole folder. A batch size of 0 puts all of a target's files in one batch.
option(ORVANE_UNITY "Compile the library, the stand-ins, the codecs, the GUI and the tests a folder at a time" OFF)
set(ORVANE_UNITY_BATCH 0 CACHE STRING "Files per batch of a unity build (0: all of a target's)")

# Precompiled headers (GCC): the Qt and standard headers most files include, compiled once per
# kind of target in a small anchor library and reused by every target of that kind. Reuse needs
# the same flags as the anchor's, which each kind shares; GCC refuses a header precompiled with
# other flags (-Winvalid-pch, an error here), so a mismatch cannot go unnoticed. Clang (the
# sanitizer build) compiles without them.
# A unity build parses each header once per folder already; loading a header of 100-200 MB into
# each run then costs as much as it saves.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT ORVANE_UNITY)
  set(ORVANE_PCH_DEFAULT ON)
else()
  set(ORVANE_PCH_DEFAULT OFF)
endif()
option(ORVANE_PCH "Precompiled headers for Qt and the widest headers" ${ORVANE_PCH_DEFAULT})

# Names at file scope (in an anonymous namespace or static) must differ between the files of a
# folder, as a batch may put any of them together. A file with a using-directive at file scope
# (other than of std) is compiled alone: it would open its namespace to the files after it.
function(orvane_unity target)
  if(NOT ORVANE_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources batchable)
  if(batchable LESS 2)
    return() # nothing to share a batch with
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVANE_UNITY_BATCH})
  if(ORVANE_UNITY_BATCH EQUAL 0)
    # One batch per set of file-scope using-directives: files that open the same namespaces
    # share a batch, the others all share one.
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  endif()
  # A type of a file's anonymous namespace used in a class of the same file is fine, but in a
  # batch GCC takes the file for a header and warns.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
    if(NOT EXISTS ${source})
      continue() # made by the build
    endif()
    file(STRINGS ${source} directives REGEX "^using namespace ")
    list(FILTER directives EXCLUDE REGEX "^using namespace std(::|;)")
    if(directives AND ORVANE_UNITY_BATCH EQUAL 0)
      list(SORT directives)
      string(MD5 group "${directives}")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
    elseif(directives)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    else()
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP all)
    endif()
  endforeach()
endfunction()

# Test code is compiled more often than it runs: optimising it takes about a third of its compile
# time and checks nothing of the product, whose code keeps its optimisation in its own libraries.
function(orvane_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# Gives `target` the precompiled headers of `kind` (core, client, gui, test, guitest), making the
# kind's anchor on first use.
function(orvane_pch target kind)
  if(NOT ORVANE_PCH)
    return()
  endif()
  set(anchor orvane_pch_${kind})
  if(NOT TARGET ${anchor})
    set(headers_of_core CorePch.h)
    set(headers_of_client CorePch.h)
    set(headers_of_gui GuiPch.h)
    set(headers_of_test TestPch.h)
    set(headers_of_guitest GuiTestPch.h)
    set(stub ${CMAKE_BINARY_DIR}/pch/${anchor}.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT "// Compiles the precompiled headers of ${kind} targets.\n")
    add_library(${anchor} STATIC EXCLUDE_FROM_ALL ${stub})
    orvane_warnings(${anchor})
    set_target_properties(${anchor} PROPERTIES AUTOMOC OFF)
    target_include_directories(${anchor} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch)
    if(NOT kind STREQUAL "test")
      target_link_libraries(${anchor} PRIVATE Qt6::Core)
    endif()
    if(kind STREQUAL "client")
      set_target_properties(${anchor} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
      target_compile_definitions(${anchor} PRIVATE PELK_BUILDING_LIBRARY)
    endif()
    if(kind MATCHES "gui")
      find_package(Qt6 REQUIRED COMPONENTS Gui Widgets)
      target_link_libraries(${anchor} PRIVATE Qt6::Gui Qt6::Widgets)
    endif()
    if(kind MATCHES "test")
      orvane_test_code(${anchor})
      target_link_libraries(${anchor} PRIVATE GTest::gtest GTest::gmock)
      target_include_directories(${anchor} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    endif()
    # No Qt6::Test for the GUI tests' anchor: it defines QT_TESTCASE_BUILDDIR as each folder's
    # own, which would make a shared header fit one folder only. The headers leave it unused.
    target_precompile_headers(${anchor} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${headers_of_${kind}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${anchor})
endfunction()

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
  orvane_pch(${name} client)
  orvane_unity(${name})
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
# further fuzzer arguments (seed, corpus folders, -max_len …). SEEDS names a folder of checked-in
# inputs the run starts from; what it finds goes to a corpus folder of the build, so the seeds
# stay as they are. NO_RUN leaves the test to the caller, for targets whose run needs a corpus
# prepared first.
function(orvane_add_fuzz_test name)
  if(NOT ORVANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_RUN" "SEEDS" "SOURCES;LIBS;ARGS" ${ARGN})
  if(ARG_SEEDS)
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    file(MAKE_DIRECTORY ${corpus})
    list(APPEND ARG_ARGS ${corpus} ${ARG_SEEDS})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  orvane_warnings(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # The tests' header-only helpers (no link to their library, which brings GoogleTest).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  orvane_leak_suppressions(${name})
  orvane_unity(${name})
  if(NOT ARG_NO_RUN)
    add_test(NAME ${name} COMMAND ${name} -max_total_time=20 -rss_limit_mb=2048 ${ARG_ARGS})
  endif()
endfunction()

# One part of the GUI program: a static library of one gui/ folder. The parts are joined whole
# in gui/CMakeLists.txt into the shared OrvaneGui, which the Orvane program, the GUI tests and
# the tools link. Static rather than object libraries: CMake's Makefile generator leaves an
# object library's moc objects out of the libraries that link it, an archive holds them all.
# A folder without sources yet adds nothing.
function(orvane_gui_part name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  if(NOT ORVANE_GUI_PROGRAMS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  orvane_warnings(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/gui)
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets PelkClient ${ARG_LIBS})
  orvane_pch(${name} gui)
  orvane_unity(${name})
  set_property(GLOBAL APPEND PROPERTY ORVANE_GUI_PARTS ${name})
endfunction()
