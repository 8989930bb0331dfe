# Unity builds, the default compile mode, used alike by CI, tools/run-orvane and a developer's
# own build, so a clash between two files of one folder shows in every build, not in CI alone.

include_guard(GLOBAL)

# Unity builds: a target's files compiled together, one compiler run parsing the shared Qt and
# GUI headers and instantiating their templates once. Most of a GUI file's cost is those headers,
# so a whole folder in one run costs about a third of the same files in batches of eight, and a
# build from scratch takes much less time. On by default: a build that compiles each file alone
# accepts two files of a folder with the same name at file scope, which a batch refuses, so
# every build batches as CI does. Turn it off (-DORVANE_UNITY=OFF) while editing, where a change
# would recompile the whole folder; CI still finds a clash. A batch size of 0 puts all of a
# target's files in one batch.
option(ORVANE_UNITY "Compile the library, the stand-ins, the codecs, the GUI and the tests a folder at a time (off: each file alone, for editing)" ON)
set(ORVANE_UNITY_BATCH 0 CACHE STRING "Files per batch of a unity build (0: all of a target's)")

# Names at file scope (in an anonymous namespace or static) must differ between the files of a
# folder, as a batch may put any of them together. A file with a using-directive at file scope
# (other than of std) is compiled alone: it would open its namespace to the files after it.
function(orvane_unity target)
  if(NOT ORVANE_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources batchable)
  if(batchable LESS 2)
    return() # nothing to share a batch with
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVANE_UNITY_BATCH})
  if(ORVANE_UNITY_BATCH EQUAL 0)
    # One batch per set of file-scope using-directives: files that open the same namespaces
    # share a batch, the others all share one.
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  endif()
  # A type of a file's anonymous namespace used in a class of the same file is fine, but in a
  # batch GCC takes the file for a header and warns.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
    if(NOT EXISTS ${source})
      continue() # made by the build
    endif()
    file(STRINGS ${source} directives REGEX "^using namespace ")
    list(FILTER directives EXCLUDE REGEX "^using namespace std(::|;)")
    if(directives AND ORVANE_UNITY_BATCH EQUAL 0)
      list(SORT directives)
      string(MD5 group "${directives}")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
    elseif(directives)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    else()
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP all)
    endif()
  endforeach()
endfunction()
