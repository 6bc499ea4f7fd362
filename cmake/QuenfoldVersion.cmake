# The launcher's version, one input for the version block, the package
# check and the release report: QUENFOLD_VERSION, four numbers. Sets
# QUENFOLD_LAUNCHER_VERSION (dotted), QUENFOLD_LAUNCHER_VERSION_COMMAS (as
# the version block's strings write it) and QUENFOLD_PACKAGE_VERSION (its
# first three numbers, which the packages' ProductVersion begins with).
set(QUENFOLD_VERSION "" CACHE STRING "The launcher's version, four numbers such as 2.0.0.1 (empty: 1.2.4.7)")
# The release preset passes an unset environment variable as an empty text.
set(QUENFOLD_LAUNCHER_VERSION "${QUENFOLD_VERSION}")
if(QUENFOLD_LAUNCHER_VERSION STREQUAL "")
  set(QUENFOLD_LAUNCHER_VERSION 1.2.4.7)
endif()
if(NOT QUENFOLD_LAUNCHER_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "QUENFOLD_VERSION=${QUENFOLD_VERSION} is not a version of four numbers such as 2.0.0.1")
endif()
foreach(part 1 2 3 4)
  if(CMAKE_MATCH_${part} GREATER 65535)
    message(FATAL_ERROR "QUENFOLD_VERSION=${QUENFOLD_VERSION}: each of its numbers must be 65535 at most")
  endif()
endforeach()
set(QUENFOLD_PACKAGE_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
string(REPLACE "." "," QUENFOLD_LAUNCHER_VERSION_COMMAS "${QUENFOLD_LAUNCHER_VERSION}")
