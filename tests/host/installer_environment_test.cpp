/*
 * Checks the environment block that the launcher hands to the installer process it starts. The
 * block is built from the machine's variables. From the launcher's own environment it keeps only
 * the user's identity and folder names. TEMP and TMP point at the package folder. Each case
 * scripts the launcher's environment, may mark the 32-bit product as installed, runs the whole
 * launcher, and compares the started environment entry by entry. Two further tests cover sorting
 * and duplicates, and a machine block that cannot be built.
 */
#include <string>
#include <vector>

#include "drive_c.h"
#include "launcher_fixture.h"
#include "resource.h"

namespace {

const char kProduct32[] = QUENFOLD_EDITION_X86_PRODUCT_CODE;
const std::string kPackage = "32-bit package";
// This is the folder of the first package a run writes. TEMP and TMP in every expected block point
// here, whatever the launcher or the machine had for them.
const std::string kFolder = std::string("C:\\Windows\\Temp\\") + kFirstFolderName;

// What another program of the user can set in the user's environment,
// beside the user's own folders, named outside the ANSI code page.
const std::vector<std::string> kHostile = {
    "TEMP=C:\\Users\\\xC5\x81ucja\\AppData\\Local\\Temp",
    "TMP=C:\\Users\\\xC5\x81ucja\\swap",
    "PATH=C:\\Users\\\xC5\x81ucja\\bin;C:\\Windows\\system32",
    "windir=C:\\Users\\\xC5\x81ucja\\fake",
    "SystemRoot=C:\\Users\\\xC5\x81ucja\\fake",
    "SystemDrive=Z:",
    "COR_ENABLE_PROFILING=1",
    "COR_PROFILER={11111111-2222-3333-4444-555555555555}",
    "COR_PROFILER_PATH=C:\\Users\\\xC5\x81ucja\\profiler.dll",
    "__COMPAT_LAYER=RunAsInvoker",
    "PSModulePath=C:\\Users\\\xC5\x81ucja\\modules",
    "JAVA_TOOL_OPTIONS=-javaagent:C:\\Users\\\xC5\x81ucja\\agent.jar",
    "QUENFOLD_UNHEARD_OF=anything",
};
// The HostileFresh block keeps all seven of these, sorted in among the machine's names.
const std::vector<std::string> kUser = {
    "USERNAME=\xC5\x81ucja",
    "USERDOMAIN=BRELLIX-PC",
    "USERPROFILE=C:\\Users\\\xC5\x81ucja",
    "HOMEDRIVE=C:",
    "HOMEPATH=\\Users\\\xC5\x81ucja",
    "APPDATA=C:\\Users\\\xC5\x81ucja\\AppData\\Roaming",
    "LOCALAPPDATA=C:\\Users\\\xC5\x81ucja\\AppData\\Local",
};

std::vector<std::string> Joined(const std::vector<std::string>& first, const std::vector<std::string>& second)
{
    std::vector<std::string> all = first;
    all.insert(all.end(), second.begin(), second.end());
    return all;
}

struct EnvironmentCase
{
    friend void PrintTo(const EnvironmentCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    // When true, the product is reported installed, and the started command line must then carry
    // REINSTALL=ALL.
    bool installed;
    // The launcher's own environment, one NAME=value string per entry.
    std::vector<std::string> launcher;
    // The names are sorted without regard to case, so Path sits between LOCALAPPDATA and PATHEXT.
    std::vector<std::string> expected; // in the block's order
};

class InstallerEnvironmentTest : public LauncherTest, public ::testing::WithParamInterface<EnvironmentCase>
{
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        // The drive is mounted, the 32-bit package resource is added and the first 32-bit marker
        // is set local. With these, each run gets as far as building the environment and starting
        // a process.
        m_drive.Mount();
        standin::AddResource("MSI", IDR_PACKAGE_X86, kPackage.data(), kPackage.size());
        standin::SetComponentState(marker::k32[0], INSTALLSTATE_LOCAL);
    }

    DriveC m_drive;
};

} // namespace

TEST_P(InstallerEnvironmentTest, HoldsTheMachinesVariablesAndOnlyTheUsersNames)
{
    const EnvironmentCase& c = GetParam();
    if (c.installed)
        standin::SetInstalledProducts({kProduct32});
    standin::SetLauncherEnvironment(c.launcher);

    EXPECT_EQ(0, RunLauncher());
    EXPECT_EQ(c.expected, standin::StartedEnvironment());
    // The first CreateProcessA line contains REINSTALL=ALL exactly when the product was set
    // installed. If no process was started, at(0) throws and the test fails.
    EXPECT_EQ(c.installed, LogFrom("CreateProcessA").at(0).find("REINSTALL=ALL") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerEnvironmentTest,
    ::testing::Values(
        EnvironmentCase{
            "HostileFresh",
            false,
            Joined(kHostile, kUser),
            {"ALLUSERSPROFILE=C:\\ProgramData", "APPDATA=C:\\Users\\\xC5\x81ucja\\AppData\\Roaming",
             "ComSpec=C:\\Windows\\system32\\cmd.exe", "HOMEDRIVE=C:", "HOMEPATH=\\Users\\\xC5\x81ucja",
             "LOCALAPPDATA=C:\\Users\\\xC5\x81ucja\\AppData\\Local",
             "Path=C:\\Windows\\system32;C:\\Windows;C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\",
             "PATHEXT=.COM;.EXE;.BAT;.CMD", "PSModulePath=C:\\Windows\\system32\\WindowsPowerShell\\v1.0\\Modules\\",
             "SystemDrive=C:", "SystemRoot=C:\\Windows", "TEMP=" + kFolder, "TMP=" + kFolder, "USERDOMAIN=BRELLIX-PC",
             "USERNAME=\xC5\x81ucja", "USERPROFILE=C:\\Users\\\xC5\x81ucja", "windir=C:\\Windows"}},
        // The same for a reinstallation; and the user's names are carried in
        // whatever case the launcher got them.
        EnvironmentCase{"HostileReinstall",
                        true,
                        Joined(kHostile, {"username=\xC5\x81ucja", "UserProfile=C:\\Users\\\xC5\x81ucja"}),
                        {"ALLUSERSPROFILE=C:\\ProgramData", "ComSpec=C:\\Windows\\system32\\cmd.exe",
                         "Path=C:\\Windows\\system32;C:\\Windows;C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\",
                         "PATHEXT=.COM;.EXE;.BAT;.CMD",
                         "PSModulePath=C:\\Windows\\system32\\WindowsPowerShell\\v1.0\\Modules\\",
                         "SystemDrive=C:", "SystemRoot=C:\\Windows", "TEMP=" + kFolder, "TMP=" + kFolder,
                         "USERNAME=\xC5\x81ucja", "USERPROFILE=C:\\Users\\\xC5\x81ucja", "windir=C:\\Windows"}},
        // The machine's own USERNAME and USERPROFILE (SYSTEM's) are not the
        // user's: without the launcher's, the installer has none.
        EnvironmentCase{
            "LauncherWithoutTheUsersVariables",
            false,
            {},
            {"ALLUSERSPROFILE=C:\\ProgramData", "ComSpec=C:\\Windows\\system32\\cmd.exe",
             "Path=C:\\Windows\\system32;C:\\Windows;C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\",
             "PATHEXT=.COM;.EXE;.BAT;.CMD", "PSModulePath=C:\\Windows\\system32\\WindowsPowerShell\\v1.0\\Modules\\",
             "SystemDrive=C:", "SystemRoot=C:\\Windows", "TEMP=" + kFolder, "TMP=" + kFolder, "windir=C:\\Windows"}}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& info) { return std::string(info.param.name); });

// A machine block with entries out of order, in another case, and one for
// a drive's current directory: sorted, each name once, no nameless entry.
TEST_F(InstallerEnvironmentTest, KeepsEachNameOnceInWindowsOrder)
{
    // Expected result: the nameless =C: entry is dropped. Names are sorted without regard to case,
    // with the underscore after the letters. %SystemRoot% expands to C:\Windows. SystemRoot and
    // TMP are added. TEMP's machine value is replaced by the package folder.
    standin::SetMachineEnvironment({"=C:=C:\\Users", "windir=%SystemRoot%", "ZETA=last", "Path=%SystemRoot%",
                                    "_UNDERSCORE=after the letters", "alpha=first", "TEMP=%SystemRoot%\\TEMP"});
    EXPECT_EQ(0, RunLauncher());
    EXPECT_EQ((std::vector<std::string>{"alpha=first", "Path=C:\\Windows", "SystemRoot=C:\\Windows", "TEMP=" + kFolder,
                                        "TMP=" + kFolder, "windir=C:\\Windows", "ZETA=last",
                                        "_UNDERSCORE=after the letters"}),
              standin::StartedEnvironment());
}

// No fallback to the launcher's own environment: nothing is started and
// nothing is left.
TEST_F(InstallerEnvironmentTest, WithoutTheMachinesVariablesNothingStarts)
{
    standin::SetLauncherEnvironment(Joined(kHostile, kUser));
    // Every request for an environment block now fails. The launcher's own environment is set as
    // well, to show it is not used in place of the machine's.
    standin::FailEnvironmentBlocks(true);
    // A snapshot of the mounted drive. Comparing it after the run shows that the package and its
    // folder are gone.
    std::map<std::string, std::string> before = m_drive.Contents();

    // The launcher still exits with 0 after showing the box.
    EXPECT_EQ(0, RunLauncher());
    std::string package = kFolder + "\\QuenfoldSetup.msi";
    std::string message = "The Installer could not start Windows Installer (C:\\Windows\\system32\\msiexec.exe) for "
                          "the installation package in " +
                          kFolder +
                          ".\n\nBuilding the machine's environment failed with error 5: Access is denied.\n\nThe "
                          "package and its folder were removed.\n\nMake sure that Windows Installer is available on "
                          "this system and retry.";
    // After the failed build, in order: the package is deleted and checked gone, then its folder
    // is, then the system directory and the error's text are fetched for the box.
    EXPECT_EQ(
        (std::vector<std::string>{
            "CreateEnvironmentBlock(no token, no inherit) -> failed", "DeleteFileA(\"" + package + "\") -> ok",
            "GetFileAttributesA(\"" + package + "\") -> 0xFFFFFFFF", "RemoveDirectoryA(\"" + kFolder + "\") -> ok",
            "GetFileAttributesA(\"" + kFolder + "\") -> 0xFFFFFFFF", "GetSystemDirectoryA(260)",
            "FormatMessageA(0x12FF, 5, 512)", MessageBoxLine(message, "Q7QuenfoldSetupBootEN", 0x30)}),
        LogFrom("CreateEnvironmentBlock"));
    EXPECT_EQ(before, m_drive.Contents());
    // No handle opened during the run is left open.
    EXPECT_EQ(0, standin::OpenHandleCount());
}
