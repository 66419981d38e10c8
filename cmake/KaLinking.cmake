# A shared library of ours binds its functions, type information and virtual tables to itself when
# linked; a dynamic list, written from its objects just before the link, names the rest of its data,
# which stays one object for the whole program (see KaDataSymbolList.cmake).
function(ka_bind_own_symbols target)
  if(NOT CMAKE_NM)
    return() # without nm to write the list: its functions alone are bound when linked (app/CMakeLists.txt)
  endif()
  set(objects ${CMAKE_BINARY_DIR}/dynamic-lists/${target}.objects)
  set(list ${CMAKE_BINARY_DIR}/dynamic-lists/${target}.list)
  # The replacing operators are linked in too, unless a sanitizer build switched them off.
  set(operators "")
  if(KA_REPLACE_ALLOC_OPERATORS)
    set(operators "$<JOIN:$<TARGET_OBJECTS:XV_AllocOperators>,\n>\n")
  endif()
  file(GENERATE OUTPUT ${objects} CONTENT "$<JOIN:$<TARGET_OBJECTS:${target}>,\n>\n${operators}")
  add_custom_command(TARGET ${target} PRE_LINK
                     COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJECTS=${objects} -DOUTPUT=${list}
                             -P ${PROJECT_SOURCE_DIR}/cmake/KaDataSymbolList.cmake
                     VERBATIM)
  target_link_options(${target} PRIVATE "LINKER:--dynamic-list=${list}")
  set_target_properties(${target} PROPERTIES KA_DATA_SYMBOL_LIST ${list})
endfunction()

# A module's functions laid out in the order common conversions first run them (cmake/order/<module>.txt,
# written by tools/bench/function_order.py). A run touched a page here and there of each module's text, and
# the system maps up to 64 kB around each touch: the modules were resident nearly whole for a small drawing.
# Needs lld for its ordering option; without it, or in a sanitizer build, the module links as before.
# Its relative relocations are packed where the loader takes lld's packed form (KaRelrVersionMark.cpp):
# unpacked, the core's alone were 890 kB read at every start.
find_program(KA_LLD ld.lld)
if(KA_LLD AND NOT DEFINED KA_LLD_PACKS_RELOCATIONS)
  # A program linked so must start: the loader refuses packed relocations without the version they need.
  include(CheckCXXSourceRuns)
  # Position independent, as the libraries are: only then has the test program relocations to pack.
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=lld -pie "LINKER:--pack-dyn-relocs=relr")
  check_cxx_source_runs("#include \"${PROJECT_SOURCE_DIR}/cmake/KaRelrVersionMark.cpp\"
const char* volatile text = \"packed\";
int main() { return text[0] == 'p' ? 0 : 1; }" KA_LLD_PACKS_RELOCATIONS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_FLAGS)
endif()
if(KA_LLD_PACKS_RELOCATIONS)
  add_library(KaRelrVersionMark OBJECT ${PROJECT_SOURCE_DIR}/cmake/KaRelrVersionMark.cpp)
endif()
function(ka_order_functions module parts)
  set(order ${PROJECT_SOURCE_DIR}/cmake/order/${module}.txt)
  if(NOT KA_LLD OR NOT EXISTS ${order} OR KA_SANITIZE OR KA_TSAN OR KA_FUZZ)
    return()
  endif()
  target_compile_options(${parts} PRIVATE -ffunction-sections)
  target_link_options(${module} PRIVATE -fuse-ld=lld "LINKER:--symbol-ordering-file=${order}"
                      "LINKER:--no-warn-symbol-ordering")
  if(KA_LLD_PACKS_RELOCATIONS)
    target_link_libraries(${module} PRIVATE KaRelrVersionMark)
    target_link_options(${module} PRIVATE "LINKER:--pack-dyn-relocs=relr")
  endif()
  set_property(TARGET ${module} APPEND PROPERTY LINK_DEPENDS ${order})
  set_target_properties(${module} PROPERTIES KA_LINKER lld)
endfunction()
