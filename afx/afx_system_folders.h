// The system's own folders, as narrow text of any length.
#pragma once

#include "afx_string.h"

// Where the system's libraries and programs are (GetSystemDirectoryA);
// empty when the system does not say.
CStringA AfxSystemDirectory();

// The Windows folder shared by every user of the machine
// (GetSystemWindowsDirectoryA); empty when the system does not say.
CStringA AfxSystemWindowsDirectory();
