# Writes the dynamic list of a shared library: the global objects its object files define, except type
# information and virtual tables. Linked with it, the library binds its functions, type information
# and virtual tables to itself (no lookup by name when it loads), while its other data stays one object
# for the whole program (a program may hold a copy of a static member and the library must use that copy).
# Run as: cmake -DNM=... -DOBJECTS=<file listing the objects> -DOUTPUT=<list> -P KaDataSymbolList.cmake
file(STRINGS "${OBJECTS}" objects)
list(FILTER objects INCLUDE REGEX "\\.o$")
execute_process(COMMAND "${NM}" -g --defined-only ${objects} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} failed on the objects of ${OUTPUT}")
endif()
# Type information (_ZTI, _ZTS) and virtual tables (_ZTV, _ZTT, _ZTC) compare equal in every copy.
string(REGEX MATCHALL "\n[0-9a-f]+ [BDGRSVuC] [^\n]+" lines "\n${symbols}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n[0-9a-f]+ . " "" name "${line}")
  if(NOT name MATCHES "^_ZT[ISVTC]")
    list(APPEND names "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names ";\n  " names)
set(content "{\n  ${names};\n};\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" before)
endif()
if(NOT before STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
