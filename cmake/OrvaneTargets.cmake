# The helpers every folder's CMakeLists.txt builds with, one concern a file. Order matters where
# a file reads what an earlier one set: the precompiled headers' default follows the unity
# option, and the moc wrapper needs Qt found first.

include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/OrvaneFolders.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvaneFlags.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvaneMoc.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvaneUnity.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvanePch.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvaneTestDiscovery.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvaneTests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvaneJoinedTests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvaneParts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvaneFloors.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvaneBenchFuzz.cmake)

# Folders find FFmpeg's and zbar's libraries with pkg-config.
find_package(PkgConfig REQUIRED)
