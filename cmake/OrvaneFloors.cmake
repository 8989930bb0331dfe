# The floors of client/ and gui/, and the build step that keeps them: a file includes only rooms of
# its own floor or below. client/README.md and gui/README.md say what each room holds; the table
# below is what the build holds the code to.
#
# Every part of client/ is compiled with client/ as its include folder (and every part of gui/
# with gui/), so the compiler alone would let a lower room include a higher one. Instead, before
# any part of a tree is compiled, a step reads the #include lines of every source and header of
# the tree and fails, naming the file, its line, the include and the floors, on one that runs up.
# It runs again only when a file of the tree or this table changes, with any CMake generator.
#
# Used twice: included by the build (orvane_guard_floors), and run as a script
# (cmake -DROOT=... -DSHOWN=... -DTABLE=... -DSTAMP=... -P OrvaneFloors.cmake) for the check.

# A tree's floors, top first. A floor is one room, or several rooms of one level separated by
# spaces (which may include each other); ..._ANYWHERE names rooms every floor may include. An
# include names a room by its first folder ("media/CMonitorMdl.h"); an include without a folder
# is of the file's own folder or of a library, and no room's business.
set(ORVANE_FLOORS_client
  "exports"
  "handles"
  "media"
  "devices"
  "storage"
  "base")
set(ORVANE_FLOORS_ANYWHERE_client api)

# gui/: the roof, the areas (which may show each other's pieces), the shared widgets, the ground.
set(ORVANE_FLOORS_gui
  "shell"
  "liveview playback devicemanager deviceconfig alarms recordplan emap tvwall"
  "widgets"
  "ground")
set(ORVANE_FLOORS_ANYWHERE_gui "")

if(CMAKE_SCRIPT_MODE_FILE)
  # The check itself.
  include(${TABLE})
  set(level 0)
  set(order "")
  foreach(floor IN LISTS FLOORS)
    string(REPLACE " " ";" rooms "${floor}")
    foreach(room IN LISTS rooms)
      set(level_${room} ${level})
    endforeach()
    string(REPLACE " " ", " shown_floor "${floor}")
    list(APPEND order "${shown_floor}")
    math(EXPR level "${level} + 1")
  endforeach()
  foreach(room IN LISTS ANYWHERE)
    set(level_${room} ${level})
  endforeach()
  list(JOIN order " > " order)
  if(ANYWHERE)
    list(JOIN ANYWHERE ", " anywhere)
    string(APPEND order "; ${anywhere} on every floor")
  endif()

  # Which rooms a room may include, for the message.
  function(allowed_of room out)
    set(allowed "")
    foreach(floor IN LISTS FLOORS ANYWHERE)
      string(REPLACE " " ";" rooms "${floor}")
      foreach(other IN LISTS rooms)
        if(NOT level_${other} LESS level_${room})
          list(APPEND allowed ${other})
        endif()
      endforeach()
    endforeach()
    list(JOIN allowed ", " allowed)
    set(${out} "${allowed}" PARENT_SCOPE)
  endfunction()

  set(include_line "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.hpp ${ROOT}/*.cpp ${ROOT}/*.cc ${ROOT}/*.inl)
  list(SORT files)
  set(faults "")
  foreach(file IN LISTS files)
    if(NOT file MATCHES "^([^/]+)/")
      continue()
    endif()
    set(room ${CMAKE_MATCH_1})
    if(NOT DEFINED level_${room})
      continue()
    endif()
    file(STRINGS ${ROOT}/${file} lines REGEX "${include_line}" ENCODING UTF-8)
    set(up "")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "${include_line}" _ "${line}")
      set(included "${CMAKE_MATCH_1}")
      set(named "${included}")
      if(included MATCHES "^\\.\\./")
        # Written from the file's own folder: the room it reaches is where the path leads.
        get_filename_component(folder ${ROOT}/${file} DIRECTORY)
        get_filename_component(target ${folder}/${included} ABSOLUTE)
        file(RELATIVE_PATH named ${ROOT} ${target})
      endif()
      if(NOT named MATCHES "^([^/.][^/]*)/")
        continue()
      endif()
      set(to ${CMAKE_MATCH_1})
      if(DEFINED level_${to} AND level_${to} LESS level_${room})
        list(APPEND up "${included}")
      endif()
    endforeach()
    if(NOT up)
      continue()
    endif()
    # Only a file at fault is read line by line, for the line numbers.
    file(STRINGS ${ROOT}/${file} all_lines ENCODING UTF-8)
    allowed_of(${room} allowed)
    foreach(included IN LISTS up)
      set(number 0)
      set(at "")
      foreach(line IN LISTS all_lines)
        math(EXPR number "${number} + 1")
        string(FIND "${line}" "${included}" found)
        if(found GREATER -1 AND line MATCHES "${include_line}")
          set(at ":${number}")
          break()
        endif()
      endforeach()
      string(APPEND faults "  ${SHOWN}/${file}${at} includes \"${included}\": "
                           "${room}/ may include ${allowed}, not a room above it\n")
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "An include runs up a floor of ${SHOWN}/ (floors, top first: ${order}; "
                        "the table is in cmake/OrvaneFloors.cmake, the rooms in ${SHOWN}/README.md):\n"
                        "${faults}")
  endif()
  file(TOUCH ${STAMP})
  return()
endif()

include_guard(GLOBAL)
set(ORVANE_FLOORS_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# The check of the tree `name` (ROOT, by default the calling folder), run before any of PARTS is
# compiled and whenever a file of the tree changes. Target: <name>_floors.
function(orvane_guard_floors name)
  cmake_parse_arguments(ARG "" "ROOT" "PARTS" ${ARGN})
  if(NOT ARG_ROOT)
    set(ARG_ROOT ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  get_filename_component(shown ${ARG_ROOT} NAME)
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${name}-floors.cmake)
  # Rewritten only when the table changes, so that only then the check runs again for it.
  file(CONFIGURE OUTPUT ${table}
    CONTENT "set(FLOORS [==[${ORVANE_FLOORS_${name}}]==])\nset(ANYWHERE [==[${ORVANE_FLOORS_ANYWHERE_${name}}]==])\n")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${ARG_ROOT}/*.h ${ARG_ROOT}/*.hpp ${ARG_ROOT}/*.cpp ${ARG_ROOT}/*.cc ${ARG_ROOT}/*.inl)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}-floors.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${ARG_ROOT} -DSHOWN=${shown} -DTABLE=${table} -DSTAMP=${stamp}
            -P ${ORVANE_FLOORS_SCRIPT}
    DEPENDS ${sources} ${table} ${ORVANE_FLOORS_SCRIPT}
    COMMENT "Checking that no include of ${shown}/ runs up a floor"
    VERBATIM)
  add_custom_target(${name}_floors DEPENDS ${stamp})
  foreach(part IN LISTS ARG_PARTS)
    add_dependencies(${part} ${name}_floors)
  endforeach()
endfunction()
