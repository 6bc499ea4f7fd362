#pragma once

#include "afx_string.h"

// Removes what this run created for a package that is not launched: the
// package file (when packagePath is not null), then its folder. What
// cannot go at once is left for Windows to remove at the next restart,
// the folder only after everything in it. Returns a note for the user on
// each thing left behind, one a line; empty when everything went.
CStringA RemoveDeployment(const char* packagePath, const char* folder);
