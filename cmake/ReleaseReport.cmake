# The release report beside the executable (release-report.md): its size,
# digest, signature and version, and the facts of the two packages it
# carries. Written after any signing.
function(quenfold_release_report target package_x64 package_x86)
  find_program(QUENFOLD_OSSLSIGNCODE osslsigncode REQUIRED)
  set(report ${CMAKE_BINARY_DIR}/release-report.md)
  add_custom_command(
    OUTPUT ${report}
    COMMAND ${QUENFOLD_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/release_report.py ${report}
            $<TARGET_FILE:${target}> ${package_x64} ${package_x86} ${QUENFOLD_MSIINFO} ${QUENFOLD_OSSLSIGNCODE}
    DEPENDS ${target} ${package_x64} ${package_x86} ${PROJECT_SOURCE_DIR}/cmake/release_report.py
    COMMENT "Writing the release report"
    VERBATIM)
  add_custom_target(release_report ALL DEPENDS ${report})
endfunction()
