# Precompiled headers, the compile mode of an editing build (ORVANE_UNITY off, GCC): each file
# compiled on its own, its widest headers loaded ready-made.

include_guard(GLOBAL)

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
  # The anchor is a library (-fPIC) and GCC refuses its header to an executable compiled as
  # -fPIE; those linking Qt get -fPIC from it already, the others get it here.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()
