# Most of a small source's compile time is reading the headers it includes (or loading their precompiled form):
# the large targets compile their sources in batches, several sources as one. A source whose own names (an
# unnamed namespace's, static ones, file-level aliases and macros) would meet another source's in a batch is
# compiled alone; ka_unity_exclusions.py picks those at each configure, so sources added later are sorted out
# too. A source edited to take such a name fails in its batch ("redefinition of '{anonymous}::...'") until cmake
# runs again (or the name is made its own). KA_UNITY=OFF compiles every source alone.
option(KA_UNITY "Compile the large targets' sources in batches" ON)
set(KA_UNITY_BATCH_SIZE 12 CACHE STRING "Sources compiled as one in a batch")
find_package(Python3 COMPONENTS Interpreter)

function(ka_unity_build target)
  if(NOT KA_UNITY OR NOT Python3_Interpreter_FOUND)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(cpp "")
  foreach(source ${sources})
    if(source MATCHES "\\.cpp$")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      list(APPEND cpp ${source})
    endif()
  endforeach()
  set(excluded_list ${CMAKE_BINARY_DIR}/unity/${target}.alone)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/unity)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/ka_unity_exclusions.py ${excluded_list}
                          ${cpp}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "${target}: no batches (ka_unity_exclusions.py failed)")
    return()
  endif()
  file(STRINGS ${excluded_list} excluded)
  if(excluded)
    set_source_files_properties(${excluded} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KA_UNITY_BATCH_SIZE})
endfunction()
