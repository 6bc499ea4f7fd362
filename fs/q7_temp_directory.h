// The temporary directory as narrow text that names that very folder.
#pragma once

#include "afx_string.h"

enum class Q7TempDirectory
{
    Found,    // directory names the temporary folder
    NotFound, // the system named no temporary folder that fits 1023 bytes
    NotAnsi,  // directory is the system's narrow text, which names another folder or none
};

// Asks GetTempPathA, told 1023, and checks its text against the wide
// answer. A folder named outside the ANSI code page comes back as its
// 8.3 short name where that converts exactly; never as the best-fit or
// question-mark text of the narrow call.
Q7TempDirectory Q7QueryTempDirectory(CStringA& directory);
