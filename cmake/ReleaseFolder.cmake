# The release folder (QUENFOLD_DIST, by default dist in the build tree),
# written by the target release_folder as the release workflow's last step,
# after its tests passed: the signed executable, the report with the tests'
# results and SHA256SUMS. Configuring removes what an earlier release left
# there, so that a release that fails leaves no executable to be taken.
function(quenfold_release_folder target)
  set(QUENFOLD_DIST "" CACHE PATH "The release folder (empty: dist in the build tree)")
  set(folder ${CMAKE_BINARY_DIR}/dist)
  if(QUENFOLD_DIST)
    get_filename_component(folder "${QUENFOLD_DIST}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  endif()
  file(REMOVE ${folder}/${target}${CMAKE_EXECUTABLE_SUFFIX} ${folder}/release-report.md ${folder}/SHA256SUMS)
  add_custom_target(release_folder
    COMMAND ${QUENFOLD_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/release_folder.py ${folder}
            ${CMAKE_BINARY_DIR}/release-report-inputs.json ${CMAKE_BINARY_DIR}/Testing/Temporary/LastTest.log
            ${QUENFOLD_WINE_CACHE}
    COMMENT "Writing the release folder"
    VERBATIM)
  add_dependencies(release_folder release_report)
endfunction()
