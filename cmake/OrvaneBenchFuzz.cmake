# Programs that are neither product nor unit test: benchmarks (ORVANE_BENCH) and libFuzzer
# targets (ORVANE_FUZZ, the sanitizer build), each added only when its option is on.

include_guard(GLOBAL)

# The target `benchmarks` builds all of them, and with ORVANE_BENCH_IN_ALL off only it does (CI
# leaves them out of its build and checks only that their files compile).
option(ORVANE_BENCH_IN_ALL "Build the benchmarks with everything else (off: only through the target benchmarks)" ON)
if(ORVANE_BENCH AND NOT TARGET benchmarks)
  add_custom_target(benchmarks)
endif()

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
  add_dependencies(benchmarks ${name})
  if(NOT ORVANE_BENCH_IN_ALL)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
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
# How long each fuzz target runs as a test. Each run keeps one processor busy for all of it: CI
# on a machine of two cores halves it, where the forty runs were most of the sanitizer pass.
set(ORVANE_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs as a test")
# The shorter runs of one target over a corpus its full run grew (two fifths of it).
math(EXPR ORVANE_FUZZ_SHORT_SECONDS "(${ORVANE_FUZZ_SECONDS} * 2 + 4) / 5")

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
    add_test(NAME ${name} COMMAND ${name} -max_total_time=${ORVANE_FUZZ_SECONDS} -rss_limit_mb=2048 ${ARG_ARGS})
  endif()
endfunction()
