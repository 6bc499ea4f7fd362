# Checks a build input again at build time, since the file may have changed
# since configure:
# cmake -DKIND=package -DINPUT=... -DSLOT=X64|X86 -DEDITIONS=app/editions.json -DQUENFOLD_MSIINFO=...
#       -DQUENFOLD_GCAB=... -DQUENFOLD_SYSTEM_PYTHON=... -DQUENFOLD_SIGN_CA=... -DQUENFOLD_SIGN_TSA_CA=...
#       [-DQUENFOLD_OSSLSIGNCODE=...] -DQUENFOLD_LAUNCHER_VERSION=... -DQUENFOLD_PACKAGE_VERSION=... -DSTAMP=...
#       -P CheckBuildInput.cmake
# cmake -DKIND=icon -DINPUT=... -DQUENFOLD_ICOTOOL=... -DSTAMP=... -P CheckBuildInput.cmake
cmake_minimum_required(VERSION 3.25)
if(KIND STREQUAL "icon")
  include(${CMAKE_CURRENT_LIST_DIR}/QuenfoldIconCheck.cmake)
  quenfold_check_icon("${INPUT}" "${QUENFOLD_ICOTOOL}" problems)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/QuenfoldEditions.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/QuenfoldPackageCheck.cmake)
  quenfold_read_editions("${EDITIONS}")
  quenfold_check_package("${INPUT}" ${SLOT} problems)
endif()
if(problems)
  message(FATAL_ERROR "The ${KIND} ${INPUT} does not fit the launcher: ${problems}")
endif()
file(TOUCH "${STAMP}")
