# Optional Authenticode signing of the launcher with osslsigncode. Unsigned
# unless a certificate is given. The certificate, its key and password are
# tried with openssl at configuration, so that a wrong one stops there and
# not at the end of a build.
set(QUENFOLD_SIGN_CERTIFICATE "" CACHE FILEPATH
    "PKCS#12 file, or a PEM certificate together with QUENFOLD_SIGN_KEY (empty: unsigned)")
set(QUENFOLD_SIGN_KEY "" CACHE FILEPATH "PEM private key of a PEM certificate")
set(QUENFOLD_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of the key or PKCS#12 file")
set(QUENFOLD_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp server (empty: no time stamp)")

# Runs openssl with the arguments; sets out_var to its output, or to "" and
# out_var_ERROR to its last message line when it fails.
function(_quenfold_openssl out_var)
  execute_process(COMMAND ${QUENFOLD_OPENSSL} ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE error
                  RESULT_VARIABLE status)
  if(status EQUAL 0)
    set(${out_var} "${output}" PARENT_SCOPE)
    set(${out_var}_ERROR "" PARENT_SCOPE)
  else()
    string(STRIP "${error}" error)
    string(REGEX REPLACE ".*\n" "" error "${error}")
    set(${out_var} "" PARENT_SCOPE)
    set(${out_var}_ERROR "${error}" PARENT_SCOPE)
  endif()
endfunction()

# Stops the configuration, naming what is wrong, unless the credentials
# open and the certificate is valid now.
function(_quenfold_check_signing_credentials)
  find_program(QUENFOLD_OPENSSL openssl REQUIRED)
  set(password -passin pass:)
  if(QUENFOLD_SIGN_PASSWORD_FILE)
    set(password -passin file:${QUENFOLD_SIGN_PASSWORD_FILE})
  endif()
  if(QUENFOLD_SIGN_KEY)
    _quenfold_openssl(certificate x509 -in ${QUENFOLD_SIGN_CERTIFICATE})
    if(certificate_ERROR)
      message(FATAL_ERROR "QUENFOLD_SIGN_CERTIFICATE=${QUENFOLD_SIGN_CERTIFICATE} is no PEM certificate \
(${certificate_ERROR}): give a PEM certificate with QUENFOLD_SIGN_KEY, or a PKCS#12 file without it")
    endif()
    _quenfold_openssl(key_public pkey -in ${QUENFOLD_SIGN_KEY} ${password} -pubout)
    if(key_public_ERROR)
      message(FATAL_ERROR "QUENFOLD_SIGN_KEY=${QUENFOLD_SIGN_KEY} does not open (${key_public_ERROR}): check \
QUENFOLD_SIGN_PASSWORD_FILE, which holds the key's password on its first line")
    endif()
    _quenfold_openssl(certificate_public x509 -in ${QUENFOLD_SIGN_CERTIFICATE} -noout -pubkey)
    if(NOT certificate_public STREQUAL key_public)
      message(FATAL_ERROR "QUENFOLD_SIGN_KEY=${QUENFOLD_SIGN_KEY} is not the key of \
QUENFOLD_SIGN_CERTIFICATE=${QUENFOLD_SIGN_CERTIFICATE}: give the certificate's own key")
    endif()
  else()
    # openssl 3 opens PKCS#12 files of older encryption only with -legacy.
    _quenfold_openssl(certificate pkcs12 -in ${QUENFOLD_SIGN_CERTIFICATE} ${password} -nokeys -clcerts)
    if(certificate_ERROR)
      _quenfold_openssl(certificate pkcs12 -legacy -in ${QUENFOLD_SIGN_CERTIFICATE} ${password} -nokeys -clcerts)
    endif()
    if(certificate_ERROR MATCHES "[Mm]ac verify|invalid password")
      message(FATAL_ERROR "QUENFOLD_SIGN_CERTIFICATE=${QUENFOLD_SIGN_CERTIFICATE} does not open with the password \
in QUENFOLD_SIGN_PASSWORD_FILE=${QUENFOLD_SIGN_PASSWORD_FILE}: wrong password (openssl: ${certificate_ERROR}); the \
file holds the password on its first line")
    elseif(certificate_ERROR)
      message(FATAL_ERROR "QUENFOLD_SIGN_CERTIFICATE=${QUENFOLD_SIGN_CERTIFICATE} is no PKCS#12 file that openssl \
opens (${certificate_ERROR}): give a PKCS#12 (.p12, .pfx) file, or a PEM certificate with QUENFOLD_SIGN_KEY")
    endif()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/signing-certificate.pem "${certificate}")
  _quenfold_openssl(valid x509 -in ${CMAKE_BINARY_DIR}/signing-certificate.pem -noout -checkend 0 -enddate)
  file(REMOVE ${CMAKE_BINARY_DIR}/signing-certificate.pem)
  if(NOT valid)
    message(FATAL_ERROR "The certificate in QUENFOLD_SIGN_CERTIFICATE=${QUENFOLD_SIGN_CERTIFICATE} is not valid now \
(expired or not yet valid): give a current one")
  endif()
endfunction()

function(quenfold_sign target)
  if(NOT QUENFOLD_SIGN_CERTIFICATE)
    return()
  endif()
  find_program(QUENFOLD_OSSLSIGNCODE osslsigncode REQUIRED)
  foreach(file IN ITEMS QUENFOLD_SIGN_CERTIFICATE QUENFOLD_SIGN_KEY QUENFOLD_SIGN_PASSWORD_FILE)
    if(${file} AND NOT EXISTS "${${file}}")
      message(FATAL_ERROR "${file}=${${file}} does not exist")
    endif()
  endforeach()
  _quenfold_check_signing_credentials()
  if(QUENFOLD_SIGN_KEY)
    set(credentials -certs ${QUENFOLD_SIGN_CERTIFICATE} -key ${QUENFOLD_SIGN_KEY})
  else()
    set(credentials -pkcs12 ${QUENFOLD_SIGN_CERTIFICATE})
  endif()
  if(QUENFOLD_SIGN_PASSWORD_FILE)
    list(APPEND credentials -readpass ${QUENFOLD_SIGN_PASSWORD_FILE})
  endif()
  if(QUENFOLD_SIGN_TIMESTAMP_URL)
    list(APPEND credentials -ts ${QUENFOLD_SIGN_TIMESTAMP_URL})
  endif()
  # The signing script removes the executable when signing fails: an
  # unsigned file must not stand where the signed one is expected.
  list(JOIN credentials "|" credentials)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOSSLSIGNCODE=${QUENFOLD_OSSLSIGNCODE} -DCREDENTIALS=${credentials}
            "-DDESCRIPTION=${QUENFOLD_PRODUCT_NAME} Setup" -DEXE=$<TARGET_FILE:${target}>
            -P ${PROJECT_SOURCE_DIR}/cmake/SignExecutable.cmake
    COMMENT "Signing ${target}"
    VERBATIM)
endfunction()
