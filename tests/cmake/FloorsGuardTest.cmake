# The build refuses an include that runs up a floor, with the generator of the build this test runs
# in: the project in floors/ is configured on a copy of floors/tree, built clean, then built again
# after each scratch include is written into the copy (each must fail, naming the file, its line,
# the include and the floors) and after it is taken out again (the check runs again and passes).
# Run by CTest: cmake -DSOURCE=<source root> -DGENERATOR=<generator> [-DMAKE_PROGRAM=<path>]
#   -DWORK=<scratch folder> -P FloorsGuardTest.cmake
set(tree ${WORK}/tree)
set(build ${WORK}/build)
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/tests/cmake/floors/tree DESTINATION ${WORK})

set(make_program "")
if(MAKE_PROGRAM)
  set(make_program -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/tests/cmake/floors -B ${build} -G ${GENERATOR} ${make_program}
                        -DORVANE_SOURCE_DIR=${SOURCE} -DFLOORS_TREE=${tree}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fixture does not configure:\n${output}")
endif()

# Builds the fixture; `expected` is empty for a build that must pass, else the texts its
# failure must show (whitespace as one space: CMake wraps its messages).
function(build_fixture what)
  set(expected ${ARGN})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT expected)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${what}: the build failed:\n${output}")
    endif()
    return()
  endif()
  if(result EQUAL 0)
    message(FATAL_ERROR "${what}: the build passed:\n${output}")
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
  foreach(text IN LISTS expected)
    string(FIND "${flat}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: the failure does not say \"${text}\":\n${output}")
    endif()
  endforeach()
endfunction()

build_fixture("the clean tree")

set(floors "floors, top first: roof > areaone, areatwo > ground; api on every floor")
# Each case: the file of the copy, the include written into it as its last line, and what the
# failure must say besides the floors.
set(cases
  "ground/CGround.h|roof/CRoof.h|tree/ground/CGround.h:3 includes \"roof/CRoof.h\": ground/ may include ground, api, not a room above it"
  "areatwo/CAreaTwo.h|roof/CRoof.h|tree/areatwo/CAreaTwo.h:3 includes \"roof/CRoof.h\": areatwo/ may include areaone, areatwo, ground, api"
  "ground/sub/CSub.cpp|../../areaone/CAreaOne.h|tree/ground/sub/CSub.cpp:2 includes \"../../areaone/CAreaOne.h\": ground/ may include ground, api")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 file)
  list(GET case 1 included)
  list(GET case 2 said)
  file(READ ${tree}/${file} original)
  file(APPEND ${tree}/${file} "#include \"${included}\"\n")
  build_fixture("${file} including ${included}" "${floors}" "${said}")
  file(WRITE ${tree}/${file} "${original}")
  build_fixture("${file} mended")
endforeach()
file(REMOVE_RECURSE ${WORK})
