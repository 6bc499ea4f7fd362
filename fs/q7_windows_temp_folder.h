// The Windows temporary folder, where an elevated setup keeps its files
// apart from the user's own temporary folder.
#pragma once

#include "afx_string.h"

// <Windows>\Temp, or <Windows>\SystemTemp for a process that runs as SYSTEM
// where that folder exists (it is SYSTEM's alone), as narrow text that names
// that very folder. False when the system names no Windows folder, or only
// by a narrow text that, read back, names another one.
bool Q7QueryWindowsTempFolder(CStringA& folder);
