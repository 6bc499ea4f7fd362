# The development package of an edition's slot (X64, X86): the release
# package's identity (product code and platform from app/editions.json,
# version from the launcher's), a small payload, made with wixl from
# res/packages/. The launcher embeds it
# when the maker gives no package for the slot; the tests install it as a
# stand-in for the maker's. Needs QuenfoldEditions.cmake's and QuenfoldVersion.cmake's variables.

# Sets out_var to the package's path. Made once, in the first directory
# that asks, and built with everything.
function(quenfold_development_package slot out_var)
  string(TOLOWER ${slot} arch)
  set(folder ${CMAKE_BINARY_DIR}/res/packages)
  set(package ${folder}/quenfold-dev-${arch}.msi)
  set(${out_var} ${package} PARENT_SCOPE)
  if(TARGET quenfold_development_package_${arch})
    return()
  endif()

  find_program(QUENFOLD_WIXL wixl REQUIRED)
  find_program(QUENFOLD_MSIBUILD msibuild REQUIRED)
  set(sources ${PROJECT_SOURCE_DIR}/res/packages)
  add_custom_command(
    OUTPUT ${package}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${QUENFOLD_WIXL} -a ${arch} -D ProductCode=${QUENFOLD_EDITION_${slot}_PRODUCT_CODE}
            -D ProductVersion=${QUENFOLD_PACKAGE_VERSION} -o ${package}
            quenfold-${arch}.wxs
    COMMAND ${QUENFOLD_MSIBUILD} ${package} -s "Brellix Quenfold Setup" "Brellix"
            "${QUENFOLD_EDITION_${slot}_PLATFORM}$<SEMICOLON>1033"
            "${QUENFOLD_EDITION_${slot}_DEVELOPMENT_PACKAGE_CODE}"
    WORKING_DIRECTORY ${sources}
    DEPENDS ${sources}/quenfold-${arch}.wxs ${sources}/payload.txt
    COMMENT "Building development package ${arch}"
    VERBATIM)
  add_custom_target(quenfold_development_package_${arch} ALL DEPENDS ${package})
endfunction()
