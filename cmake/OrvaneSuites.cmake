# Run after a test program is linked (cmake -P): lists its GoogleTest suites and writes a CTest
# file that registers one test per suite, running that suite's cases in one process. A suite
# shares the cost of starting the program (for GUI tests a QApplication and the skins) among
# its cases, and a failure still names the suite and, in its output, the case.
#
# Inputs: PROGRAM (the test program), OUTPUT (the file to write), WORKING_DIRECTORY, and
# PROPERTIES (CTest property names and values given to every suite's test, separated by "|").
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                TIMEOUT 60
                RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# A suite line starts in the first column and ends with a dot (typed suites add a comment);
# its cases follow, indented. Disabled suites are left out as GoogleTest leaves them out.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "(^|/)DISABLED_")
      list(APPEND suites "${suite}")
    endif()
  endif()
endforeach()

set(content "# Written by OrvaneSuites.cmake from ${PROGRAM} --gtest_list_tests.\n")
foreach(suite IN LISTS suites)
  string(APPEND content
    "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]")
  string(REPLACE "|" ";" properties "${PROPERTIES}")
  foreach(item IN LISTS properties)
    string(APPEND content " [==[${item}]==]")
  endforeach()
  string(APPEND content ")\n")
endforeach()
file(WRITE "${OUTPUT}" "${content}")
