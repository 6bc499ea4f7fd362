# The release folder (QUENFOLD_DIST, by default dist in the build tree):
# the signed executable, the report with the tests' results and SHA256SUMS,
# written by the target release_folder as the release workflow's last step
# (cmake/release_folder.py) from what the tests ran on, and only that. The
# test step records it (cmake/record_tested.py, run by CTest before the
# tests): the SHA-256 of the executable and of the packages, and the whole
# list of tests. The step never builds or signs; it refuses an executable
# that is out of date with its inputs or not the one tested, and a run in
# which a test of the list did not pass.
set(QUENFOLD_DIST "" CACHE PATH "The release folder (empty: dist in the build tree)")

# The folder, and the files a release writes into it.
function(_quenfold_release_folder_files target out_folder out_files)
  set(folder ${CMAKE_BINARY_DIR}/dist)
  if(QUENFOLD_DIST)
    get_filename_component(folder "${QUENFOLD_DIST}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  endif()
  set(${out_folder} ${folder} PARENT_SCOPE)
  set(${out_files} ${target}${CMAKE_EXECUTABLE_SUFFIX} release-report.md SHA256SUMS PARENT_SCOPE)
endfunction()

# Called before any check: what an earlier release left is removed, so that
# a release refused or failing later leaves nothing to be taken by mistake.
# A folder that still holds files no release wrote is refused: the release
# replaces the folder whole.
function(quenfold_clear_release_folder target)
  _quenfold_release_folder_files(${target} folder files)
  list(TRANSFORM files PREPEND ${folder}/)
  get_filename_component(name ${folder} NAME)
  get_filename_component(parent ${folder} DIRECTORY)
  file(REMOVE ${files})
  file(REMOVE_RECURSE ${parent}/.${name}.partial ${parent}/.${name}.old)
  if(IS_DIRECTORY ${folder})
    file(GLOB others LIST_DIRECTORIES true ${folder}/*)
    if(others)
      list(JOIN others ", " others)
      message(FATAL_ERROR "The release folder ${folder} (QUENFOLD_DIST) holds files no release wrote (${others}): \
give a folder for the release alone, or move them")
    endif()
    file(REMOVE_RECURSE ${folder})  # empty
  endif()
endfunction()

function(quenfold_release_folder target)
  if(NOT CMAKE_GENERATOR MATCHES "Ninja")
    message(FATAL_ERROR "A release is built with Ninja (cmake --preset release): its last step asks Ninja whether \
the executable is up to date")
  endif()
  _quenfold_release_folder_files(${target} folder _)
  set(inputs ${CMAKE_BINARY_DIR}/release-report-inputs.json)
  set(record ${CMAKE_BINARY_DIR}/Testing/tested.json)
  # CTest runs this before every test run in the tree; the listing of the
  # tests it asks for is itself a CTest run, which must not record again.
  file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake "if(NOT DEFINED ENV{QUENFOLD_LISTING_TESTS})
  set(CTEST_CUSTOM_PRE_TEST \"\\\"${QUENFOLD_SYSTEM_PYTHON}\\\" \\\"${PROJECT_SOURCE_DIR}/cmake/record_tested.py\\\" \
\\\"${inputs}\\\" \\\"${record}\\\" \\\"${CMAKE_CTEST_COMMAND}\\\" \\\"${CMAKE_BINARY_DIR}\\\"\")
endif()
")
  add_custom_target(release_folder
    COMMAND ${QUENFOLD_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/release_folder.py ${folder} ${inputs} ${record}
            ${CMAKE_BINARY_DIR}/Testing/Temporary/LastTest.log ${QUENFOLD_WINE_CACHE} ${CMAKE_MAKE_PROGRAM}
            ${CMAKE_BINARY_DIR} ${target}
    COMMENT "Writing the release folder"
    VERBATIM)
endfunction()
