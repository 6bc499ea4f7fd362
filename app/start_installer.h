#pragma once

#include "afx_string.h"
#include "platform.h"
#include "q7_step_failure.h"

// Starts Windows Installer, msiexec.exe by its full path in the system
// directory, on the package: a fresh installation, or a reinstallation of
// every feature from it. The installer runs in the package's folder, with
// the environment built for it, and is not waited for. False when it could
// not be started, with the step that failed.
bool StartInstaller(LPCSTR packagePath, LPCSTR packageFolder, bool reinstall, Q7StepFailure& failure);

// msiexec.exe by its full path in the system directory; empty when the
// system names no such directory.
CStringA InstallerProgramPath();
