# Flags for the shipped executable: no C++ run time, no unwinding tables,
# only what the code uses, statically linked, stripped, no time stamp; and
# the mitigations an elevated program should carry: stack protection (its
# guard is seeded by the framework's entry point), ASLR with relocations,
# DEP, no SEH handlers, terminal-server aware, Vista (6.0) as the oldest
# system.
add_library(quenfold_lean INTERFACE)
target_compile_options(quenfold_lean INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Os -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fdata-sections -fstack-protector-strong>)
target_link_options(quenfold_lean INTERFACE -static -s -Wl,--gc-sections -Wl,--no-insert-timestamp
  -Wl,--dynamicbase -Wl,--nxcompat -Wl,--no-seh -Wl,--tsaware
  -Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,0
  -Wl,--major-os-version,6 -Wl,--minor-os-version,0)
