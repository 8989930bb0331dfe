# The parts the two big deliverables are made of: a folder of the client library
# (libPelkClient.so) or of the GUI (OrvaneGui), each compiled as its own target and joined whole
# in client/CMakeLists.txt and gui/CMakeLists.txt.

include_guard(GLOBAL)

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

# One part of a library that is joined whole: a static library, added to the parts of GROUP
# (a global property), which orvane_join_parts joins. Static rather than object libraries:
# CMake's Makefile generator leaves an object library's moc objects out of the libraries that
# link it, an archive holds them all. A part without sources yet adds nothing, and no target.
function(orvane_whole_part name)
  cmake_parse_arguments(ARG "" "GROUP" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  orvane_warnings(${name})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  orvane_unity(${name})
  set_property(GLOBAL APPEND PROPERTY ${ARG_GROUP} ${name})
endfunction()

# Joins every part of GROUP whole into the shared library `target`: every object goes in (the
# classes that register themselves are named by nobody). Users of the library get the parts'
# include folders and libraries from the parts themselves; the parts' archives on their link
# lines add nothing, the library defines it all. Each generator writes this link in its own way:
# tests/cmake checks it on small parts with every generator CI uses.
function(orvane_join_parts target group)
  get_property(parts GLOBAL PROPERTY ${group})
  string(JOIN "," whole_parts ${parts})
  add_library(${target} SHARED)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${whole_parts}>" INTERFACE ${parts})
endfunction()

# One part of the GUI program: a static library of one gui/ folder. The parts are joined whole
# in gui/CMakeLists.txt into the shared OrvaneGui, which the Orvane program, the GUI tests and
# the tools link.
function(orvane_gui_part name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  orvane_whole_part(${name} GROUP ORVANE_GUI_PARTS SOURCES ${ARG_SOURCES}
    LIBS Qt6::Core Qt6::Gui Qt6::Widgets PelkClient ${ARG_LIBS})
  if(NOT TARGET ${name})
    return()
  endif()
  if(NOT ORVANE_GUI_PROGRAMS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/gui)
  orvane_pch(${name} gui)
endfunction()
