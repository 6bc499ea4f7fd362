// A setup program is often started from a Downloads folder where anyone may
// have left a DLL: libraries come from the system directory only.
#pragma once

#include "platform.h"

// Drops the executable's folder and the current directory from the DLL
// search path, and has the loader prefer system images, as far as this
// Windows offers that. Where only the current directory can be dropped,
// loads the libraries that the system's own load by name later, from the
// system directory, first.
void AfxRestrictDllSearch();

// Loads a library by name from the system directory; null when it fails.
HMODULE AfxLoadSystemLibrary(const char* fileName);
