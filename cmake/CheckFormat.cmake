# Checks that our C and C++ sources keep the repository's clang-format
# style. The files come from git (tracked, or new and not ignored), so
# build trees stay out. Run in the source tree:
# cmake -DCLANG_FORMAT=... -DGIT=... -P CheckFormat.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${GIT} ls-files --cached --others --exclude-standard -- *.c *.cpp *.h
                OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" listed "${listing}")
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
