#include "start_installer.h"

#include <string.h>

#include "afx_system_folders.h"
#include "installer_environment.h"
#include "q7_fs_path.h"

namespace {

// The paths are quoted: a folder may contain blanks.
const char kInstallCommand[] = "\"%s\" /i \"%s\"";
const char kReinstallCommand[] = "\"%s\" /i \"%s\" REINSTALL=ALL REINSTALLMODE=vomus";

} // namespace

CStringA InstallerProgramPath()
{
    CStringA systemDirectory = AfxSystemDirectory();
    if (systemDirectory.IsEmpty())
        return systemDirectory;
    return Q7FsPathT<Traits::Q7FsPathStrTraitA>(systemDirectory).Join("msiexec.exe");
}

bool StartInstaller(LPCSTR packagePath, LPCSTR packageFolder, bool reinstall, Q7StepFailure& failure)
{
    // Never a bare name: the search for one starts in the current
    // directory, often the download folder.
    CStringA msiexec = InstallerProgramPath();
    if (msiexec.IsEmpty())
        return failure.Fail("Finding the system folder", GetLastError());
    CStringA commandLine;
    commandLine.Format(reinstall ? kReinstallCommand : kInstallCommand, msiexec.GetString(), packagePath);
    // Never the launcher's own environment: no fallback to it either.
    Q7EnvironmentBlock environment;
    if (!Q7BuildInstallerEnvironment(packageFolder, environment, failure))
        return false;

    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process;
    // No handle of ours is inherited, nor the error mode that keeps the
    // system's boxes from the launcher: the installer has its own user
    // interface.
    if (!CreateProcessA(msiexec, commandLine.GetBuffer(commandLine.GetLength()), nullptr, nullptr, FALSE,
                        CREATE_DEFAULT_ERROR_MODE | CREATE_UNICODE_ENVIRONMENT, environment.Data(), packageFolder,
                        &startup, &process))
        return failure.Fail("Starting Windows Installer", GetLastError(), msiexec);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
