# Authenticode signing of the launcher with osslsigncode; unsigned unless a
# certificate is given. The key is in a file (PKCS#12, or PEM beside a PEM
# certificate, for test and private CAs) or in a token or HSM (a pkcs11:
# URI, reached through the token's PKCS#11 module). The inputs are checked
# at configuration (cmake/signing_inputs.py); the executable is signed,
# time-stamped and verified right after its link (cmake/sign_executable.py).
# Included before the packages are checked: they are verified with
# QUENFOLD_SIGN_CA too.

# A key or certificate in a token is a pkcs11: URI, not a path to be made absolute.
foreach(input IN ITEMS CERTIFICATE KEY)
  set(type FILEPATH)
  if("${QUENFOLD_SIGN_${input}}" MATCHES "^pkcs11:")
    set(type STRING)
  endif()
  if(input STREQUAL "CERTIFICATE")
    set(QUENFOLD_SIGN_CERTIFICATE "" CACHE ${type} "The signing certificate: a PKCS#12 file, a PEM file (with \
QUENFOLD_SIGN_KEY; its chain after it) or a pkcs11: URI on the token (empty: unsigned)")
  else()
    set(QUENFOLD_SIGN_KEY "" CACHE ${type} "The certificate's key: a PEM file, or a pkcs11: URI in a token or HSM")
  endif()
endforeach()
set(QUENFOLD_SIGN_PASSWORD_FILE "" CACHE FILEPATH
    "File whose first line is the password of the key or PKCS#12 file, or the token's PIN")
set(QUENFOLD_SIGN_PKCS11_MODULE "" CACHE FILEPATH "The PKCS#11 library of the token or HSM that holds the key")
set(QUENFOLD_SIGN_CA "" CACHE FILEPATH "The certificates (PEM) of the CAs that issued the signing certificate and \
the signatures of the maker's packages (empty: the system's trusted CAs)")
set(QUENFOLD_SIGN_TSA_CA "" CACHE FILEPATH
    "The certificates (PEM) of the time-stamp authorities' CAs (empty: the system's trusted CAs)")
set(QUENFOLD_SIGN_TIMESTAMP_URL "" CACHE STRING
    "RFC 3161 time-stamp servers, tried in order, separated by ; (empty: no time stamp)")
set(QUENFOLD_SIGN_TIMESTAMP_TIMEOUT "" CACHE STRING "Seconds each time-stamp server has to answer (empty: 60)")

# Checks the signing inputs, stopping the configuration with what is wrong,
# and signs the target right after its link. The link depends on what it is
# signed with (signing.json), so that a new certificate, key, module or
# server signs it again, and a build made unsigned is unsigned.
function(quenfold_sign target)
  set(config ${CMAKE_BINARY_DIR}/signing.json)
  if(QUENFOLD_SIGN_CERTIFICATE)
    find_program(QUENFOLD_OSSLSIGNCODE osslsigncode REQUIRED)
    find_program(QUENFOLD_OPENSSL openssl REQUIRED)
    if(QUENFOLD_SIGN_CERTIFICATE MATCHES "^pkcs11:")
      find_program(QUENFOLD_P11TOOL p11tool REQUIRED)
    endif()
    # A certificate renewed at the same path configures again, and so signs again.
    foreach(file IN ITEMS QUENFOLD_SIGN_CERTIFICATE QUENFOLD_SIGN_KEY QUENFOLD_SIGN_CA QUENFOLD_SIGN_TSA_CA)
      if(${file} AND NOT ${file} MATCHES "^pkcs11:" AND EXISTS "${${file}}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${${file}})
      endif()
    endforeach()
  endif()
  # Each input quoted whole: a pkcs11: URI and the list of servers hold semicolons.
  execute_process(COMMAND ${QUENFOLD_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/signing_inputs.py ${config}
                          "--certificate=${QUENFOLD_SIGN_CERTIFICATE}" "--key=${QUENFOLD_SIGN_KEY}"
                          "--password-file=${QUENFOLD_SIGN_PASSWORD_FILE}" "--module=${QUENFOLD_SIGN_PKCS11_MODULE}"
                          "--ca=${QUENFOLD_SIGN_CA}" "--tsa-ca=${QUENFOLD_SIGN_TSA_CA}"
                          "--servers=${QUENFOLD_SIGN_TIMESTAMP_URL}" "--timeout=${QUENFOLD_SIGN_TIMESTAMP_TIMEOUT}"
                          "--osslsigncode=${QUENFOLD_OSSLSIGNCODE}" "--openssl=${QUENFOLD_OPENSSL}"
                          "--p11tool=${QUENFOLD_P11TOOL}" "--description=${QUENFOLD_PRODUCT_NAME} Setup"
                  ERROR_VARIABLE refusal RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(STRIP "${refusal}" refusal)
    message(FATAL_ERROR "${refusal}")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${config})
  if(QUENFOLD_SIGN_CERTIFICATE)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${QUENFOLD_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/sign_executable.py ${config}
              $<TARGET_FILE:${target}>
      COMMENT "Signing ${target}"
      VERBATIM)
  endif()
endfunction()
