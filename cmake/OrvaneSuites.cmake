# Run after a test program is linked (cmake -P): lists its GoogleTest suites and writes a CTest
# file that registers one test per suite, running that suite's cases in one process (label
# "suite"), and one test named after the program that runs all of its cases in one process in a
# shuffled order (label "whole"). A suite's entry is for picking it out while working on it; the
# whole program is what CI runs, so a test that leaves something behind for the tests after it
# fails there. GoogleTest takes the order's seed from GTEST_RANDOM_SEED and prints it. With
# EACH_CASE on, a program whose cases cannot share a process gets one entry per case instead
# (label "case"), and nothing else; with SUITES_ONLY on, its suites are entries without the label
# "suite" (CI runs them) and there is no whole entry.
#
# Inputs: PROGRAM (the test program), OUTPUT (the file to write), WORKING_DIRECTORY, EACH_CASE, SUITES_ONLY, WHOLE_COST, LABELS (the
# labels of every entry besides its own, separated by "|") and PROPERTIES (further CTest
# property names and values given to every entry, separated by "|").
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
set(cases "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "(^|/)DISABLED_")
      list(APPEND suites "${suite}")
    endif()
  elseif(line MATCHES "^  ([^ #]+)")
    set(case "${suite}.${CMAKE_MATCH_1}")
    if(NOT case MATCHES "(^|[./])DISABLED_")
      list(APPEND cases "${case}")
    endif()
  endif()
endforeach()

# Writes one add_test with its properties; `labels` and `extra` are lists.
function(orvane_suite_entry name arguments labels extra)
  string(REPLACE "|" ";" properties "${PROPERTIES}")
  string(REPLACE "|" ";" given "${LABELS}")
  list(APPEND given ${labels})
  set(line "add_test([==[${name}]==] [==[${PROGRAM}]==]")
  foreach(argument IN LISTS arguments)
    string(APPEND line " [==[${argument}]==]")
  endforeach()
  string(APPEND line ")\nset_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
                     " LABELS \"${given}\"")
  foreach(item IN LISTS properties extra)
    string(APPEND line " [==[${item}]==]")
  endforeach()
  string(APPEND content "${line})\n")
  set(content "${content}" PARENT_SCOPE)
endfunction()

set(content "# Written by OrvaneSuites.cmake from ${PROGRAM} --gtest_list_tests.\n")
if(EACH_CASE)
  foreach(case IN LISTS cases)
    orvane_suite_entry("${case}" "--gtest_filter=${case}" case "")
  endforeach()
  file(WRITE "${OUTPUT}" "${content}")
  return()
endif()
if(SUITES_ONLY)
  foreach(suite IN LISTS suites)
    orvane_suite_entry("${suite}" "--gtest_filter=${suite}.*" "" "")
  endforeach()
  file(WRITE "${OUTPUT}" "${content}")
  return()
endif()
foreach(suite IN LISTS suites)
  orvane_suite_entry("${suite}" "--gtest_filter=${suite}.*" suite "")
endforeach()
# The whole program, started first among the entries (its cost counts its suites, or is the
# program's WHOLE_COST): it takes longest.
get_filename_component(program_name "${PROGRAM}" NAME)
list(LENGTH suites count)
if(count GREATER 0)
  set(cost ${count})
  if(WHOLE_COST)
    set(cost ${WHOLE_COST})
  endif()
  orvane_suite_entry("${program_name}" "--gtest_shuffle" whole "COST;${cost}")
endif()
file(WRITE "${OUTPUT}" "${content}")
