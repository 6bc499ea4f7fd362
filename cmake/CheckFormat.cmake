# Checks that our C and C++ sources keep the repository's clang-format
# style. The files come from git (tracked, or new and not ignored), or, in
# a tree that is no git checkout (an unpacked release of the sources),
# from the tree without its build trees. Run in the source tree:
# cmake -DCLANG_FORMAT=... -DGIT=... -P CheckFormat.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${GIT} ls-files --cached --others --exclude-standard -- *.c *.cpp *.h
                OUTPUT_VARIABLE listing RESULT_VARIABLE listed_by_git ERROR_QUIET)
if(listed_by_git EQUAL 0)
  string(REPLACE "\n" ";" listed "${listing}")
else()
  file(GLOB_RECURSE listed RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.c *.cpp *.h)
  list(FILTER listed EXCLUDE REGEX "^build/")
endif()
set(sources "")
foreach(file IN LISTS listed)
  # Deleted in the working tree but not yet in the index: nothing to check.
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    list(APPEND sources "${file}")
  endif()
endforeach()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Sources above differ from .clang-format's style: run clang-format -i on them")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources formatted as .clang-format asks")
