// The launcher's messages that are not in its string table.
#pragma once

const char kPolishEditionInstalled[] =
    "There is already polish version of Brellix Quenfold installed on this system. Please use polish version of a "
    "setup program to update the product.";

const char kTempFolderNotFound[] =
    "The Installer could not write the installation package because the Windows temporary folder could not be "
    "determined.\n\nAsk the administrator of this computer to check the Windows installation, and retry.";

// %s: the Windows temporary folder.
const char kPackageNotWritten[] =
    "The Installer could not write the installation package into a new folder in %s.\n\nMake sure that this folder "
    "exists and that its disk has free space, and retry.";

// %s: the package path.
const char kInstallerNotStarted[] =
    "The Installer could not start Windows Installer for the package %s.\n\nMake sure that Windows Installer is "
    "available on this system and retry.";
