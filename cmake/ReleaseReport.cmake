# The release report beside the executable (release-report.md): its size,
# digest, signature (verified, with QUENFOLD_SIGN_CA and QUENFOLD_SIGN_TSA_CA)
# and version, the source commit, the icon, the tools that made and test it,
# and the facts of the two packages it carries, their signers included.
# Written after any signing; osslsigncode verifies the signatures, and is
# needed only when there is one (an unsigned image or package says so
# itself). What the report reads is listed in release-report-inputs.json, so
# that it can be written again from the same inputs.
function(quenfold_release_report target package_x64 package_x86 icon)
  set(report ${CMAKE_BINARY_DIR}/release-report.md)
  set(inputs ${CMAKE_BINARY_DIR}/release-report-inputs.json)
  set(signature_reader "")
  get_property(signed_packages GLOBAL PROPERTY QUENFOLD_SIGNED_PACKAGES)
  if(QUENFOLD_SIGN_CERTIFICATE OR signed_packages)
    set(signature_reader ${QUENFOLD_OSSLSIGNCODE})
  endif()
  # Each tool's version, as its --version tells: those the build used (the
  # icon and signing tools only with their inputs), and Wine for a build
  # whose tests run under it.
  set(tools "compiler=${CMAKE_CXX_COMPILER}" "binutils=${CMAKE_LINKER}" "windres=${CMAKE_RC_COMPILER}"
            "msitools (msiinfo, wixl, msibuild)=${QUENFOLD_MSIINFO}")
  if(QUENFOLD_ICON)
    list(APPEND tools "icoutils (the icon check)=${QUENFOLD_ICOTOOL}")
  endif()
  if(signature_reader)
    list(APPEND tools "osslsigncode=${QUENFOLD_OSSLSIGNCODE}")
  endif()
  if(BUILD_TESTING)
    find_program(QUENFOLD_WINE wine REQUIRED)
    list(APPEND tools "Wine=${QUENFOLD_WINE}")
  endif()
  list(TRANSFORM tools REPLACE "^([^=]*)=(.*)$" "[\"\\1\", \"\\2\"]")
  list(JOIN tools ", " tools)
  file(GENERATE OUTPUT ${inputs} CONTENT "{
  \"executable\": \"$<TARGET_FILE:${target}>\",
  \"editions\": \"${QUENFOLD_EDITIONS_FILE}\",
  \"packages\": {\"x64\": \"${package_x64}\", \"x86\": \"${package_x86}\"},
  \"icon\": \"${icon}\",
  \"source\": \"${PROJECT_SOURCE_DIR}\",
  \"msiinfo\": \"${QUENFOLD_MSIINFO}\",
  \"osslsigncode\": \"${signature_reader}\",
  \"ca\": \"${QUENFOLD_SIGN_CA}\",
  \"tsa_ca\": \"${QUENFOLD_SIGN_TSA_CA}\",
  \"tools\": [${tools}]
}
")
  # Written by every build, not only when an input changed: the source
  # commit is an input no build rule sees.
  add_custom_target(release_report ALL
    COMMAND ${QUENFOLD_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/release_report.py ${report} ${inputs}
    BYPRODUCTS ${report}
    COMMENT "Writing the release report"
    VERBATIM)
  add_dependencies(release_report ${target})
endfunction()
