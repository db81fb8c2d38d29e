# cmake -DBINARY=<file> -DFORBIDDEN=<regex> -P CheckLinkedLibraries.cmake
#
# Fails when the dynamic loader would bring into BINARY a library whose name matches FORBIDDEN
# (a case-insensitive regular expression). Keeps a binary's dependencies from growing through
# a link line nobody looks at.
cmake_minimum_required(VERSION 3.25)

if(NOT BINARY OR NOT FORBIDDEN)
  message(FATAL_ERROR "usage: cmake -DBINARY=<file> -DFORBIDDEN=<regex> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
execute_process(COMMAND ldd ${BINARY} OUTPUT_VARIABLE linked RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${BINARY} failed (${status})")
endif()
string(TOLOWER "${FORBIDDEN}" forbidden_lower)
string(REPLACE "\n" ";" lines "${linked}")
list(REMOVE_ITEM lines "")
set(found)
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  string(REGEX REPLACE " .*" "" name "${line}")
  string(TOLOWER "${name}" name_lower)
  if(name_lower MATCHES "${forbidden_lower}")
    list(APPEND found ${name})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${BINARY} links ${found}")
endif()
list(LENGTH lines count)
message(STATUS "${BINARY}: ${count} libraries, none matching ${FORBIDDEN}")
