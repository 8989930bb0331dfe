# Compiler and linker flags every target of ours shares, whatever the compile mode: warnings as
# errors, the sanitizers of the sanitizer build, and tests compiled without optimisation.

include_guard(GLOBAL)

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

# Test code is compiled more often than it runs: optimising it takes about a third of its compile
# time and checks nothing of the product, whose code keeps its optimisation in its own libraries.
function(orvane_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()
