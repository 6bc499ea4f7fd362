# What the launcher requires of a package it embeds: the platform of its
# slot, the product code the launcher pairs with that slot (both from
# app/editions.json), the launcher's version, English, every cabinet inside
# the package itself and whole, and the maker's signature, if any, verified
# (with QUENFOLD_SIGN_CA, its time stamp with QUENFOLD_SIGN_TSA_CA). Needs
# QuenfoldEditions.cmake's and QuenfoldVersion.cmake's variables,
# QUENFOLD_SYSTEM_PYTHON, QUENFOLD_MSIINFO and QUENFOLD_GCAB. Each problem
# names its fix. A signed package is listed in the global property
# QUENFOLD_SIGNED_PACKAGES.

function(_quenfold_msiinfo out_var)
  execute_process(COMMAND ${QUENFOLD_MSIINFO} ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE error
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(${out_var} "" PARENT_SCOPE)
    set(_quenfold_msiinfo_error "msiinfo ${ARGV1} failed: ${error}" PARENT_SCOPE)
  else()
    set(${out_var} "${output}" PARENT_SCOPE)
    set(_quenfold_msiinfo_error "" PARENT_SCOPE)
  endif()
endfunction()

# Sets out_var to an empty text when the package fits the slot (X64, X86),
# else to what is wrong.
function(quenfold_check_package package slot out_var)
  set(platform "${QUENFOLD_EDITION_${slot}_PLATFORM}")
  set(product_code "${QUENFOLD_EDITION_${slot}_PRODUCT_CODE}")
  string(TOLOWER ${slot} key)
  set(problems "")
  if(NOT EXISTS "${package}" OR IS_DIRECTORY "${package}")
    set(${out_var} "the file does not exist" PARENT_SCOPE)
    return()
  endif()
  file(SIZE "${package}" size)
  if(size EQUAL 0)
    set(${out_var} "the file is empty" PARENT_SCOPE)
    return()
  endif()

  # msiinfo says nothing, and succeeds, for a file that is no package.
  _quenfold_msiinfo(suminfo suminfo "${package}")
  if(_quenfold_msiinfo_error OR NOT suminfo MATCHES "Template: ")
    set(${out_var} "not a readable Windows Installer package ${_quenfold_msiinfo_error}" PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCH "Template: ([^;\n]*);([^\n]*)" _ "${suminfo}")
  set(package_platform "${CMAKE_MATCH_1}")
  set(package_languages "${CMAKE_MATCH_2}")
  if(NOT package_platform STREQUAL platform)
    list(APPEND problems "platform is \"${package_platform}\", not \"${platform}\"")
  endif()
  if(NOT package_languages STREQUAL "1033")
    list(APPEND problems "summary language is \"${package_languages}\", not \"1033\"")
  endif()

  _quenfold_msiinfo(properties export "${package}" Property)
  string(REGEX MATCH "\nProductCode\t([^\r\n]*)" _ "${properties}")
  if(NOT CMAKE_MATCH_1 STREQUAL product_code)
    list(APPEND problems "ProductCode is \"${CMAKE_MATCH_1}\", not \"${product_code}\" that the launcher pairs with it \
(a new product code, as for a major upgrade, is set as ${key}.productCode in app/editions.json)")
  endif()
  string(REGEX MATCH "\nProductVersion\t([^\r\n]*)" _ "${properties}")
  set(version "${CMAKE_MATCH_1}")
  string(REGEX MATCH "^[0-9]+\\.[0-9]+\\.[0-9]+" version_start "${version}")
  if(NOT version_start STREQUAL QUENFOLD_PACKAGE_VERSION)
    list(APPEND problems "ProductVersion is \"${version}\", but the launcher's version is ${QUENFOLD_LAUNCHER_VERSION} \
(QUENFOLD_VERSION), whose first three numbers it must begin with: give the packages of this release, or set \
QUENFOLD_VERSION to the release's version")
  endif()
  string(REGEX MATCH "\nProductLanguage\t([^\r\n]*)" _ "${properties}")
  if(NOT CMAKE_MATCH_1 STREQUAL "1033")
    list(APPEND problems "ProductLanguage is \"${CMAKE_MATCH_1}\", not \"1033\"")
  endif()

  # Every Media row names a cabinet held in the package ("#stream").
  _quenfold_msiinfo(media export "${package}" Media)
  _quenfold_msiinfo(streams streams "${package}")
  string(REPLACE "\n" ";" stream_list "${streams}")
  string(REPLACE "\n" ";" media_rows "${media}")
  list(SUBLIST media_rows 3 -1 media_rows)
  foreach(row IN LISTS media_rows)
    if(row STREQUAL "")
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${row}")
    list(GET fields 0 disk)
    list(GET fields 3 cabinet)
    if(NOT cabinet MATCHES "^#(.+)$")
      list(APPEND problems "media ${disk} keeps its files outside the package (cabinet \"${cabinet}\"): embed the \
cabinet in the package (WiX: EmbedCab=\"yes\" on its Media or MediaTemplate)")
    elseif(NOT CMAKE_MATCH_1 IN_LIST stream_list)
      list(APPEND problems "media ${disk} names cabinet stream \"${CMAKE_MATCH_1}\" that the package lacks")
    endif()
  endforeach()

  # What the tables cannot tell: the cabinets' contents and the signature.
  if(streams MATCHES "DigitalSignature")
    find_program(QUENFOLD_OSSLSIGNCODE osslsigncode REQUIRED)
    set_property(GLOBAL APPEND PROPERTY QUENFOLD_SIGNED_PACKAGES "${package}")
  endif()
  execute_process(COMMAND ${QUENFOLD_SYSTEM_PYTHON} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package_contents.py "${package}"
                          ${QUENFOLD_MSIINFO} ${QUENFOLD_GCAB} "${QUENFOLD_OSSLSIGNCODE}" "${QUENFOLD_SIGN_CA}"
                          "${QUENFOLD_SIGN_TSA_CA}"
                  OUTPUT_VARIABLE contents ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(APPEND problems "its contents could not be checked: ${error}")
  endif()
  string(STRIP "${contents}" contents)
  if(contents)
    string(REPLACE "\n" ";" contents "${contents}")
    list(APPEND problems ${contents})
  endif()

  list(JOIN problems "; " text)
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
