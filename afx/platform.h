// The Windows declarations the framework and the launcher use: the real
// headers on Windows, our stand-in for the native test build.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <msi.h>
#include <ntsecapi.h>
#include <sddl.h>
#include <userenv.h>
#define AFX_WIDE(text) L##text
#else
#include "win32_stand_in.h"
#define AFX_WIDE(text) u##text
#endif

// Whether the system's Windows Installer could be loaded and offers the
// component lookup; without it every lookup answers "unknown".
bool AfxWindowsInstallerReachable();
