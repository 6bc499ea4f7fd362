#pragma once

#include "platform.h"

// Starts Windows Installer, msiexec.exe by its full path in the system
// directory, on the package: a fresh installation, or a reinstallation of
// every feature from it. The installer runs in the package's folder, with
// the environment built for it, and is not waited for. False when it could
// not be started.
bool StartInstaller(LPCSTR packagePath, LPCSTR packageFolder, bool reinstall);
