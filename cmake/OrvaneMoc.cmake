# Qt's moc for every target (AUTOMOC), run through a wrapper that spares it the C++ standard
# library's headers.

include_guard(GLOBAL)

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
