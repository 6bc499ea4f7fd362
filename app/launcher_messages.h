// The launcher's messages that are not in its string table.
#pragma once

#include "outlook_texts.h"

const char kPolishEditionInstalled[] =
    "There is already polish version of Brellix Quenfold installed on this system. Please use polish version of a "
    "setup program to update the product.";

// The string table's two texts, for when it cannot be read.
const char kOutlookNotFound[] = QUENFOLD_TEXT_OUTLOOK_NOT_FOUND;
const char kOutlookTrial[] = QUENFOLD_TEXT_OUTLOOK_TRIAL;

const char kWindowsInstallerUnreachable[] =
    "The Installer could not reach Windows Installer on this system, so it cannot tell whether Microsoft Outlook is "
    "installed.\n\nMake sure that Windows Installer is available on this system and retry.";

const char kTempFolderNotFound[] =
    "The Installer could not write the installation package because the Windows temporary folder could not be "
    "determined.\n\nAsk the administrator of this computer to check the Windows installation, and retry.";

// %s: the Windows temporary folder; what failed; what was left behind
// followed by an empty line, or nothing.
const char kPackageNotWritten[] =
    "The Installer could not write the installation package into a new folder in %s.\n\n%s\n\n%sMake sure that "
    "this folder exists and that its disk has free space, and retry.";

// %s: msiexec's path; the package's folder; what failed; what was
// removed, or what was left behind.
const char kInstallerNotStarted[] =
    "The Installer could not start Windows Installer (%s) for the installation package in %s.\n\n%s\n\n%s\n\nMake "
    "sure that Windows Installer is available on this system and retry.";
const char kPackageRemoved[] = "The package and its folder were removed.";

// %s: the step, in words; %u: the system's error number; %s: its text.
const char kStepFailed[] = "%s failed with error %u: %s";
const char kStepFailedWithoutText[] = "%s failed with error %u.";

// %s: "The package" or "The folder"; its path.
const char kRemovedAtRestart[] = "%s %s could not be removed; Windows will remove it when the computer restarts.";
const char kNotRemoved[] = "%s %s could not be removed; please remove it yourself.";
const char kThePackage[] = "The package";
const char kTheFolder[] = "The folder";
