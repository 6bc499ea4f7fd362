# Signs an executable in place, or removes it:
# cmake -DOSSLSIGNCODE=... -DCREDENTIALS=a|b|... -DDESCRIPTION=... -DEXE=... -P SignExecutable.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" credentials "${CREDENTIALS}")
execute_process(COMMAND ${OSSLSIGNCODE} sign ${credentials} -h sha256 -n "${DESCRIPTION}" -in ${EXE} -out ${EXE}.signed
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${EXE} ${EXE}.signed)
  string(STRIP "${output}" output)
  message(FATAL_ERROR "Signing failed, and the unsigned ${EXE} was removed. osslsigncode said:\n${output}")
endif()
file(RENAME ${EXE}.signed ${EXE})
