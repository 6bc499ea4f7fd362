# A PIN written into a token's pkcs11: URI (pin-value, pin-source) would be
# kept in the CMake cache and shown on the signing check's command line.
# Run before anything else of the configuration, since a configuration
# that stops still writes its cache: the value is taken out of the cache at
# once, and out_refusal set to the refusal, which the caller gives once the
# earlier release's files are gone.
function(quenfold_take_pin_out_of_uris out_refusal)
  set(holding "")
  foreach(name IN ITEMS QUENFOLD_SIGN_KEY QUENFOLD_SIGN_CERTIFICATE)
    if("${${name}}" MATCHES "^pkcs11:.*[;?&]pin-(value|source)=")
      set(${name} "" CACHE STRING "" FORCE)
      list(APPEND holding ${name})
    endif()
  endforeach()
  set(${out_refusal} "" PARENT_SCOPE)
  if(holding)
    list(LENGTH holding count)
    list(JOIN holding " and " holding)
    set(verb holds)
    if(count GREATER 1)
      set(verb hold)
    endif()
    set(${out_refusal} "${holding} ${verb} a PIN (pin-value or pin-source), which would show in the process list \
and the CMake cache, so it was taken out of the cache: remove the PIN from the URI and put it on the first line of \
the file QUENFOLD_SIGN_PASSWORD_FILE names" PARENT_SCOPE)
  endif()
endfunction()
