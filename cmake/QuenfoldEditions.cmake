# The two editions' constants, kept in app/editions.json alone: the
# launcher's code and resource script (through a generated header), the
# package check and the development packages all read them from there, so
# they cannot drift apart.
#
# Each slot (x64, x86) holds: resource (the package's resource id),
# platform (the package's summary platform), productCode (the product the
# slot's package installs), polishUpgradeCode (the Polish edition's, which
# the launcher must not touch) and developmentPackageCode (the package
# code of the development package made for the slot).
set(QUENFOLD_EDITION_SLOTS X64 X86)
set(QUENFOLD_EDITION_FIELDS resource platform productCode polishUpgradeCode developmentPackageCode)

# Sets QUENFOLD_EDITION_<SLOT>_<FIELD> in the caller's scope for every slot
# and field, FIELD in capitals with words split by "_" (PRODUCT_CODE).
function(quenfold_read_editions json_file)
  file(READ "${json_file}" json)
  foreach(slot IN LISTS QUENFOLD_EDITION_SLOTS)
    string(TOLOWER ${slot} key)
    foreach(field IN LISTS QUENFOLD_EDITION_FIELDS)
      string(JSON value ERROR_VARIABLE error GET "${json}" ${key} ${field})
      if(error)
        message(FATAL_ERROR "${json_file}: ${error}")
      endif()
      string(REGEX REPLACE "([A-Z])" "_\\1" name "${field}")
      string(TOUPPER "${name}" name)
      set(QUENFOLD_EDITION_${slot}_${name} "${value}" PARENT_SCOPE)
    endforeach()
  endforeach()
endfunction()
