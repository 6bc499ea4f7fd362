# The release report beside the executable (release-report.md): its size,
# digest, signature and version, and the facts of the two packages it
# carries. Written after any signing; osslsigncode reads the signature, and
# is needed only when there is one (an unsigned image says so itself).
function(quenfold_release_report target package_x64 package_x86)
  set(report ${CMAKE_BINARY_DIR}/release-report.md)
  set(signature_reader "")
  if(QUENFOLD_SIGN_CERTIFICATE)
    set(signature_reader ${QUENFOLD_OSSLSIGNCODE})
  endif()
  add_custom_command(
    OUTPUT ${report}
    COMMAND ${QUENFOLD_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/release_report.py ${report}
            $<TARGET_FILE:${target}> ${QUENFOLD_EDITIONS_FILE} ${package_x64} ${package_x86} ${QUENFOLD_MSIINFO}
            ${signature_reader}
    DEPENDS ${target} ${QUENFOLD_EDITIONS_FILE} ${package_x64} ${package_x86}
            ${PROJECT_SOURCE_DIR}/cmake/release_report.py
    COMMENT "Writing the release report"
    VERBATIM)
  add_custom_target(release_report ALL DEPENDS ${report})
endfunction()
