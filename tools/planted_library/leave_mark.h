/* The trace planted code leaves: an empty file beside the module, its name
   with ".mark" added, which a test finds after the run. */
#pragma once

#include <windows.h>

void LeaveMarkBeside(HMODULE module);
