/*
 * Drives the launcher past the probe: through the Polish-edition check, the walk of installed
 * products, the choice of a temp folder, a randomly named folder, the package written from its
 * resource and msiexec started, and through each way these can fail. Each DeployCase row gives
 * what the machine has and the exact log expected from the Polish query on. The test also checks
 * that every handle is closed and that a launch changes the drive only by its new folder and
 * package. Two more tests check that runs get separate folders and that Polish codes are
 * recognised from literals.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "drive_c.h"
#include "launcher_fixture.h"
#include "launcher_messages.h"
#include "resource.h"

namespace {

// The caption derived from the default module file name.
const char kCaption[] = "Q7QuenfoldSetupBootEN";
// The box text when a Polish edition is installed; no folder or package follows it.
const char kPolishText[] = "There is already polish version of Brellix Quenfold installed on this system. Please use "
                           "polish version of a setup program to update the product.";
// These four are the launcher's own edition constants. The Polish codes are checked against
// literals only in PolishEditionTest.
const char kProduct64[] = QUENFOLD_EDITION_X64_PRODUCT_CODE;
const char kProduct32[] = QUENFOLD_EDITION_X86_PRODUCT_CODE;
const char kPolish64[] = QUENFOLD_EDITION_X64_POLISH_UPGRADE_CODE;
const char kPolish32[] = QUENFOLD_EDITION_X86_POLISH_UPGRADE_CODE;
// A code of neither edition. It fills product lists and answers related queries where only the
// status or the edition matters.
const char kOtherProduct[] = "{11111111-2222-3333-4444-555555555555}";
// A 32-bit code other than kProduct32, which the walk passes over, so the install stays fresh.
const char kOlderProduct32[] = "{19FC2D4B-65FE-4250-A0A5-768E4AA7D22E}";
// The descriptor text the folder is made with; the log must show this exact text for every
// attempt.
const char kAdminOnly[] = "O:BAG:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// The two packages differ in size, 25 and 31 bytes, so $SIZE shows which one was written. The
// embedded NUL makes a copy that stops at it show up as a changed file.
const std::string kPackage64 = std::string("64-bit package\0with a NUL", 25);
const std::string kPackage32 = "32-bit package, a little longer";

// The folder a first run makes under C:\Windows\Temp, and the default for every row.
const std::string kFirstFolder = std::string("C:\\Windows\\Temp\\") + kFirstFolderName;
// Sixteen 0xAA bytes, queued as one random draw, give the folder 32 'a's after its prefix, since
// each byte gives two lowercase hex digits.
const std::vector<uint8_t> kTakenBytes(16, 0xAA);
const std::string kTakenFolder = "C:\\Windows\\Temp\\Quenfold-" + std::string(32, 'a');

// The system's text for an error, as FormatMessageA is asked for it.
std::string SystemText(unsigned error)
{
    // Only the error number varies; the other values are the same for every error.
    return "FormatMessageA(0x12FF, " + std::to_string(error) + ", 512)";
}

} // namespace

// One row: what the machine has, the calls expected from the Polish check
// on, and whether a package is written and launched. In the expectations
// $DIR stands for the package's folder, $PKG for the package path, $SIZE for
// the package's size, $RES for its resource id and $STARTUP for the size of
// the start-up record.
struct DeployCase
{
    friend void PrintTo(const DeployCase& c, std::ostream* out) { *out << c.name; }
    // This is also the test's name, through the generator at the end of the instantiation.
    const char* name;
    // Selects the registered marker, the package, and the resource id used for $RES.
    int bitness;
    // Runs after registration and before the drive is snapshotted, so whatever it puts on the
    // drive counts as already there and must survive unchanged.
    std::function<void(const DriveC& drive)> script;
    std::vector<std::string> expected;
    // Whether the new folder and package are expected to remain. False means the drive must end as
    // it began.
    bool launched;
    // Replaced only where the folder is not the first one under C:\Windows\Temp, as for
    // SystemTemp.
    std::string folder = kFirstFolder;
};

// A machine with both packages and drive C: mounted.
class DeployMachine : public LauncherTest
{
protected:
    // Every row starts with both packages in place; a row's script removes or replaces one where
    // it needs to.
    void SetUp() override
    {
        LauncherTest::SetUp();
        m_drive.Mount();
        standin::AddResource("MSI", IDR_PACKAGE_X64, kPackage64.data(), kPackage64.size());
        standin::AddResource("MSI", IDR_PACKAGE_X86, kPackage32.data(), kPackage32.size());
    }

    void RegisterOutlook(int bitness)
    {
        // The 32-bit case registers the third 32-bit marker, so a launch shows that the probe
        // accepts more than the first.
        standin::SetComponentState(bitness == 64 ? marker::k64 : marker::k32[2], INSTALLSTATE_LOCAL);
    }

    // Every occurrence of each key is replaced, key by key in the list's order. For example,
    // "#$RES" becomes "#129" for a 32-bit row.
    static std::vector<std::string> Expand(const std::vector<std::string>& lines,
                                           const std::vector<std::pair<std::string, std::string>>& values)
    {
        std::vector<std::string> out;
        for (std::string line : lines) {
            for (const auto& [key, value] : values)
                for (size_t at; (at = line.find(key)) != std::string::npos;)
                    line.replace(at, key.size(), value);
            out.push_back(line);
        }
        return out;
    }

    DriveC m_drive;
};

class DeployTest : public DeployMachine, public ::testing::WithParamInterface<DeployCase>
{
};

// Besides the calls: nothing that was on the drive is changed or removed,
// and the only thing added is the new folder with the whole package, when
// one is launched.
TEST_P(DeployTest, MakesExactlyTheseCallsAndChangesNothingElse)
{
    const DeployCase& c = GetParam();
    RegisterOutlook(c.bitness);
    c.script(m_drive);
    // Taken after the script and before the run, so only the launcher's changes are compared.
    std::map<std::string, std::string> before = m_drive.Contents();
    std::string path = c.folder + "\\QuenfoldSetup.msi";
    const std::string& package = c.bitness == 64 ? kPackage64 : kPackage32;

    // The launcher exits with 0 on every row, also where it fails and shows a box.
    EXPECT_EQ(0, RunLauncher());
    // The log is compared from the Polish query on. The ids 128 and 129 are those the expected
    // lines give the 64- and 32-bit packages, and $STARTUP is the size the launcher must pass in
    // STARTUPINFOA.
    EXPECT_EQ(Expand(c.expected, {{"$DIR", c.folder},
                                  {"$PKG", path},
                                  {"$SIZE", std::to_string(package.size())},
                                  {"$RES", c.bitness == 64 ? "128" : "129"},
                                  {"$STARTUP", std::to_string(sizeof(STARTUPINFOA))}}),
              LogFrom("MsiEnumRelatedProductsA"));
    // Every handle the run opened (token, file, process and thread) must be closed again, also on
    // failure paths.
    EXPECT_EQ(0, standin::OpenHandleCount());

    std::map<std::string, std::string> after = m_drive.Contents();
    // Each earlier entry must still be there with its content, and is then erased, so `after` ends
    // up holding only the additions.
    for (const auto& [entry, content] : before) {
        ASSERT_EQ(1u, after.count(entry)) << entry << " was removed";
        EXPECT_EQ(content, after[entry]) << entry << " was changed";
        after.erase(entry);
    }
    std::map<std::string, std::string> added;
    // A launch adds the folder and the whole package, nothing else. Any other row must add
    // nothing, so its failure path must remove what it made.
    if (c.launched)
        added = {{c.folder, kFolderEntry}, {path, package}};
    EXPECT_EQ(added, after);
}

namespace {

// The Polish query: index 0, with a zeroed buffer.
std::string Related(const char* upgradeCode)
{
    return "MsiEnumRelatedProductsA(\"" + std::string(upgradeCode) + "\", 0, 0, zeroed)";
}

std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The narrow name is asked for first, then the wide one, both before any folder is made.
const std::vector<std::string> kWindowsFolder = {"GetSystemWindowsDirectoryA(260)", "GetSystemWindowsDirectoryW(1024)"};
const std::vector<std::string> kNotSystem = {"OpenProcessToken(current, 0x8) -> token#1",
                                             "GetTokenInformation(token#1, 1)", "IsWellKnownSid(user, 22)",
                                             "CloseHandle(token#1)"};
const std::vector<std::string> kSystem = {"OpenProcessToken(current, 0x8) -> token#1",
                                          "GetTokenInformation(token#1, 1)", "IsWellKnownSid(SYSTEM, 22)",
                                          "CloseHandle(token#1)"};
// One descriptor serves every folder attempt and is freed once, after the last.
const std::string kDescriptor =
    "ConvertStringSecurityDescriptorToSecurityDescriptorA(\"" + std::string(kAdminOnly) + "\", 1) -> descriptor";
// Each attempt draws 16 random bytes for a new name.
const std::string kRandom = "RtlGenRandom(16 bytes)";

std::string MakeFolder(const std::string& folder, const std::string& outcome)
{
    return "CreateDirectoryA(\"" + folder + "\", security \"" + kAdminOnly + "\") -> " + outcome;
}

// A first attempt that succeeds; the descriptor is freed before the resource is looked up.
const std::vector<std::string> kNewFolder = {kDescriptor, kRandom, MakeFolder("$DIR", "ok"), "LocalFree(descriptor)"};
const std::vector<std::string> kFindResource = {"FindResourceA(module, #$RES, \"MSI\") -> found",
                                                "LoadResource(module, found)", "SizeofResource(module, found) -> $SIZE",
                                                "LockResource(found)"};
// Handle 1 was the token's.
const std::vector<std::string> kWrite = {"CreateFileA(\"$PKG\", 0x40000000, 0x1, null, 1, 0x80, null) -> file#2",
                                         "WriteFile(file#2, $SIZE bytes, null)", "CloseHandle(file#2)"};
// Each removal is checked: a removal reported done may have left the thing.
const std::vector<std::string> kDeletePackage = {"DeleteFileA(\"$PKG\") -> ok",
                                                 "GetFileAttributesA(\"$PKG\") -> 0xFFFFFFFF"};
// On a failed write, the file is closed before it is deleted.
const std::vector<std::string> kDeleteWritten = Lines({{"CloseHandle(file#2)"}, kDeletePackage});
// INVALID_FILE_ATTRIBUTES (0xFFFFFFFF) afterwards shows the folder is really gone.
const std::vector<std::string> kRemoveFolder = {"RemoveDirectoryA(\"$DIR\") -> ok",
                                                "GetFileAttributesA(\"$DIR\") -> 0xFFFFFFFF"};

// msiexec is named by its full path from the system directory and quoted again as the first part
// of the command line. The block from CreateEnvironmentBlock is passed, the package folder is the
// working directory, and the log must show no file open at the call.
std::string StartMsiexec(const std::string& arguments, const std::string& outcome)
{
    return "CreateProcessA(\"C:\\Windows\\system32\\msiexec.exe\", \"\\\"C:\\Windows\\system32\\msiexec.exe\\\" " +
           arguments +
           "\", null, null, no inherit, 0x4000400, environment, \"$DIR\", size $STARTUP flags 0x1 show 5) " +
           "open files 0 -> " + outcome;
}

// The installer's own environment, for a launcher that got none of the
// user's variables.
const std::vector<std::string> kInstallerEnvironment = {"GetSystemWindowsDirectoryW(1024)",
                                                        "SetEnvironmentVariableW(\"SystemRoot\", \"C:\\Windows\")",
                                                        "SetEnvironmentVariableW(\"SystemDrive\", \"C:\")",
                                                        "CreateEnvironmentBlock(no token, no inherit) -> environment",
                                                        "DestroyEnvironmentBlock(environment)",
                                                        "GetEnvironmentVariableW(\"USERNAME\", 0) -> 0",
                                                        "GetEnvironmentVariableW(\"USERDOMAIN\", 0) -> 0",
                                                        "GetEnvironmentVariableW(\"USERPROFILE\", 0) -> 0",
                                                        "GetEnvironmentVariableW(\"HOMEDRIVE\", 0) -> 0",
                                                        "GetEnvironmentVariableW(\"HOMEPATH\", 0) -> 0",
                                                        "GetEnvironmentVariableW(\"APPDATA\", 0) -> 0",
                                                        "GetEnvironmentVariableW(\"LOCALAPPDATA\", 0) -> 0"};

// The system directory comes first, then the installer's environment, then the process.
std::vector<std::string> Launch(const std::string& arguments, const std::string& outcome)
{
    return Lines({{"GetSystemDirectoryA(260)"}, kInstallerEnvironment, {StartMsiexec(arguments, outcome)}});
}

// Handles 3 and 4 follow the token's 1 and the file's 2, and the thread handle is closed before
// the process handle.
const std::vector<std::string> kFreshLaunch =
    Lines({Launch("/i \\\"$PKG\\\"", "process#3, thread#4"), {"CloseHandle(thread#4)", "CloseHandle(process#3)"}});
// When the walk finds this edition's own product code, msiexec is asked to reinstall everything
// from the package.
const std::vector<std::string> kReinstallLaunch =
    Lines({Launch("/i \\\"$PKG\\\" REINSTALL=ALL REINSTALLMODE=vomus", "process#3, thread#4"),
           {"CloseHandle(thread#4)", "CloseHandle(process#3)"}});
// One query: the list is empty, or index 0 holds this edition's code.
const std::vector<std::string> kWalk0 = {"MsiEnumProductsA(0)"};
// Three queries, stopping at index 2 on a match or an error.
const std::vector<std::string> kWalk012 = {"MsiEnumProductsA(0)", "MsiEnumProductsA(1)", "MsiEnumProductsA(2)"};

void Nothing(const DriveC&)
{
}

// The box for a package not written, with the system's text asked for
// first: `failed` is what the box says failed.
std::vector<std::string> NotWritten(unsigned error, const std::string& failed)
{
    // The system's text is fetched before the box that quotes it.
    return {SystemText(error),
            MessageBoxLine("The Installer could not write the installation package into a new folder in "
                           "C:\\Windows\\Temp.\n\n" +
                               failed +
                               "\n\nMake sure that this folder exists and that its disk has free space, and retry.",
                           kCaption, 0x30)};
}

// The system directory is asked for again after cleanup, to name msiexec in the box. Where it is
// unknown, the box says plain "msiexec.exe".
std::vector<std::string> NotStarted(const std::string& msiexec, unsigned error, const std::string& failed)
{
    return {"GetSystemDirectoryA(260)", SystemText(error),
            MessageBoxLine("The Installer could not start Windows Installer (" + msiexec +
                               ") for the installation package in " + kFirstFolder + ".\n\n" + failed +
                               "\n\nThe package and its folder were removed.\n\nMake sure that Windows Installer "
                               "is available on this system and retry.",
                           kCaption, 0x30)};
}

// The whole sequence of a fresh install for one edition, with the walk the row expects.
std::vector<std::string> Fresh(const char* polishCode, const std::vector<std::string>& walk)
{
    return Lines(
        {{Related(polishCode)}, walk, kWindowsFolder, kNotSystem, kNewFolder, kFindResource, kWrite, kFreshLaunch});
}

// Failure rows for the 32-bit edition, run as an ordinary user: the given calls, then the system
// text and the box.
std::vector<std::string> NotWrittenAfter(const std::vector<std::string>& calls, unsigned error,
                                         const std::string& failed)
{
    return Lines({{Related(kPolish32)}, kWalk0, kWindowsFolder, kNotSystem, calls, NotWritten(error, failed)});
}

} // namespace

// Rows from EveryNameTaken on launch nothing and must leave the drive as they found it. The lambda
// at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeployTest,
    ::testing::Values(
        DeployCase{"Fresh32", 32, Nothing, Fresh(kPolish32, kWalk0), true},
        DeployCase{"Fresh64", 64, Nothing, Fresh(kPolish64, kWalk0), true},
        DeployCase{"ReinstallAtIndex0", 32,
                   [](const DriveC&) {
                       // This edition's code at index 0 turns the launch into a reinstall and ends
                       // the walk there.
                       standin::SetInstalledProducts({kProduct32, kOtherProduct});
                   },
                   Lines({{Related(kPolish32)}, kWalk0, kWindowsFolder, kNotSystem, kNewFolder, kFindResource, kWrite,
                          kReinstallLaunch}),
                   true},
        DeployCase{"ReinstallAtIndex2NeverAsksFurther", 64,
                   [](const DriveC&) {
                       // For the 64-bit row, kProduct32 at index 1 is not its code; kProduct64 at
                       // index 2 is, so index 3 is never asked.
                       standin::SetInstalledProducts({kOtherProduct, kProduct32, kProduct64, kOtherProduct});
                   },
                   Lines({{Related(kPolish64)}, kWalk012, kWindowsFolder, kNotSystem, kNewFolder, kFindResource,
                          kWrite, kReinstallLaunch}),
                   true},
        DeployCase{"PolishOfThisEditionBeforeAnything", 32,
                   [](const DriveC&) {
                       // A Polish edition of the same bitness stops the run with its box before
                       // the walk, even with this edition installed.
                       standin::SetRelatedProduct(kPolish32, ERROR_SUCCESS, kOtherProduct);
                       standin::SetInstalledProducts({kProduct32});
                   },
                   {Related(kPolish32), MessageBoxLine(kPolishText, kCaption, 0x30)}, false},
        DeployCase{"PolishOfTheOtherEditionIgnored", 32,
                   [](const DriveC&) { standin::SetRelatedProduct(kPolish64, ERROR_SUCCESS, kOtherProduct); },
                   Fresh(kPolish32, kWalk0), true},
        DeployCase{"RelatedSuccessWithEmptyTextIgnored", 64,
                   [](const DriveC&) { standin::SetRelatedProduct(kPolish64, ERROR_SUCCESS, ""); },
                   Fresh(kPolish64, kWalk0), true},
        DeployCase{
            "RelatedQueryFailing", 32,
            [](const DriveC&) { standin::SetRelatedProduct(kPolish32, ERROR_BAD_CONFIGURATION, kOtherProduct); },
            Fresh(kPolish32, kWalk0), true},
        DeployCase{"WalkEndingOnAnErrorIsFresh", 32,
                   [](const DriveC&) {
                       // The walk stops at index 2 on the failure status, which is tested before
                       // the product stored there. The launcher treats this as the end of the
                       // list, so the install is fresh.
                       standin::SetInstalledProducts({kOtherProduct, kOtherProduct, kProduct32});
                       standin::FailProductEnumerationAt(2, ERROR_BAD_CONFIGURATION);
                   },
                   Fresh(kPolish32, kWalk012), true},
        DeployCase{"AnotherVersionOfTheEditionIsFresh", 32,
                   [](const DriveC&) { standin::SetInstalledProducts({kOlderProduct32}); },
                   Fresh(kPolish32, {"MsiEnumProductsA(0)", "MsiEnumProductsA(1)"}), true},
        DeployCase{"SystemWritesToItsOwnSystemTemp", 32,
                   [](const DriveC& drive) {
                       // As local system, with C:\Windows\SystemTemp present, the attributes 0x10
                       // (a directory) send the folder there.
                       standin::RunAsLocalSystem(true);
                       drive.MakeFolder("C:\\Windows\\SystemTemp");
                   },
                   Lines({{Related(kPolish32)}, kWalk0, kWindowsFolder, kSystem,
                          {"GetFileAttributesA(\"C:\\Windows\\SystemTemp\") -> 0x10"}, kNewFolder, kFindResource,
                          kWrite, kFreshLaunch}),
                   true, std::string("C:\\Windows\\SystemTemp\\") + kFirstFolderName},
        DeployCase{"SystemWithoutSystemTempWritesToTemp", 32, [](const DriveC&) { standin::RunAsLocalSystem(true); },
                   Lines({{Related(kPolish32)}, kWalk0, kWindowsFolder, kSystem,
                          {"GetFileAttributesA(\"C:\\Windows\\SystemTemp\") -> 0xFFFFFFFF"}, kNewFolder,
                          kFindResource, kWrite, kFreshLaunch}),
                   true},
        DeployCase{"TakenNameLeftAloneForAnother", 32,
                   [](const DriveC& drive) {
                       // A folder with the first drawn name already holds another package, so
                       // creation fails with 183. The next draw gives the default folder, and the
                       // drive comparison shows the other folder untouched.
                       drive.MakeFolder(kTakenFolder);
                       drive.PutFile(kTakenFolder + "\\QuenfoldSetup.msi", "someone else's package");
                       standin::QueueRandomBytes(kTakenBytes);
                   },
                   Lines({{Related(kPolish32)}, kWalk0, kWindowsFolder, kNotSystem,
                          {kDescriptor, kRandom, MakeFolder(kTakenFolder, "error 183"), kRandom,
                           MakeFolder("$DIR", "ok"), "LocalFree(descriptor)"},
                          kFindResource, kWrite, kFreshLaunch}),
                   true},
        DeployCase{"EveryNameTaken", 32,
                   [](const DriveC& drive) {
                       drive.MakeFolder(kTakenFolder);
                       // Five draws are queued, but only four attempts are made before the
                       // launcher gives up with error 183. Errors 5 and 3, in the next rows, end
                       // after one attempt.
                       for (int attempt = 0; attempt < 5; ++attempt)
                           standin::QueueRandomBytes(kTakenBytes);
                   },
                   NotWrittenAfter({kDescriptor, kRandom, MakeFolder(kTakenFolder, "error 183"), kRandom,
                                    MakeFolder(kTakenFolder, "error 183"), kRandom,
                                    MakeFolder(kTakenFolder, "error 183"), kRandom,
                                    MakeFolder(kTakenFolder, "error 183"), "LocalFree(descriptor)"},
                                   183,
                                   "Creating the folder failed with error 183: Cannot create a file when that file "
                                   "already exists."),
                   false},
        DeployCase{"FolderRefusedIsNotTriedAgain", 32,
                   [](const DriveC&) { standin::RefuseDirectories(ERROR_ACCESS_DENIED); },
                   NotWrittenAfter({kDescriptor, kRandom, MakeFolder("$DIR", "error 5"), "LocalFree(descriptor)"}, 5,
                                   "Creating the folder failed with error 5: Access is denied."),
                   false},
        DeployCase{"WindowsTempMissing", 32,
                   [](const DriveC& drive) { std::filesystem::remove(drive.Native("C:\\Windows\\Temp")); },
                   NotWrittenAfter({kDescriptor, kRandom, MakeFolder("$DIR", "error 3"), "LocalFree(descriptor)"}, 3,
                                   "Creating the folder failed with error 3: The system cannot find the path "
                                   "specified."),
                   false},
        DeployCase{"NoRandomNumberNoFolder", 32, [](const DriveC&) { standin::FailRandom(true); },
                   NotWrittenAfter({kDescriptor, kRandom + " -> failed", "LocalFree(descriptor)"}, 31,
                                   "Drawing a random name for the folder failed with error 31."),
                   false},
        DeployCase{"NoDescriptorNoFolder", 32, [](const DriveC&) { standin::FailSecurityDescriptors(true); },
                   NotWrittenAfter({"ConvertStringSecurityDescriptorToSecurityDescriptorA(\"" +
                                    std::string(kAdminOnly) + "\", 1) -> failed"},
                                   87, "Making the folder's security descriptor failed with error 87."),
                   false},
        DeployCase{"WindowsFolderNamedOutsideTheCodePage", 32,
                   [](const DriveC&) {
                       // The narrow and wide names of the Windows folder disagree. The launcher
                       // stops with the temp-folder box before asking which user it runs as.
                       standin::SetWindowsDirectory("C:\\Windows?");
                       standin::SetWideWindowsDirectory("C:\\Windows\xC5\x81");
                   },
                   {Related(kPolish32), "MsiEnumProductsA(0)", "GetSystemWindowsDirectoryA(260)",
                    "GetSystemWindowsDirectoryW(1024)", MessageBoxLine(kTempFolderNotFound, kCaption, 0x30)},
                   false},
        DeployCase{"WindowsFolderUnknown", 64, [](const DriveC&) { standin::SetWindowsDirectory(""); },
                   {Related(kPolish64), "MsiEnumProductsA(0)", "GetSystemWindowsDirectoryA(260)",
                    "GetSystemWindowsDirectoryW(1024)", MessageBoxLine(kTempFolderNotFound, kCaption, 0x30)},
                   false},
        DeployCase{"ResourceMissing", 32, [](const DriveC&) { standin::RemoveResource("MSI", IDR_PACKAGE_X86); },
                   NotWrittenAfter(Lines({kNewFolder, {"FindResourceA(module, #$RES, \"MSI\") -> null"}, kRemoveFolder}),
                                   1814,
                                   "Finding the package in the launcher failed with error 1814: The specified "
                                   "resource name cannot be found in the image file."),
                   false},
        DeployCase{"ResourceEmpty", 32, [](const DriveC&) { standin::AddResource("MSI", IDR_PACKAGE_X86, "", 0); },
                   NotWrittenAfter(Lines({kNewFolder,
                                          {"FindResourceA(module, #$RES, \"MSI\") -> found",
                                           "LoadResource(module, found)", "SizeofResource(module, found) -> 0",
                                           "LockResource(found)"},
                                          kRemoveFolder}),
                                   13, "Reading the package from the launcher failed with error 13."),
                   false},
        DeployCase{"WriteFails", 32, [](const DriveC&) { standin::FailWrites(true); },
                   NotWrittenAfter(Lines({kNewFolder, kFindResource,
                                          {"CreateFileA(\"$PKG\", 0x40000000, 0x1, null, 1, 0x80, null) -> file#2",
                                           "WriteFile(file#2, $SIZE bytes, null)"},
                                          kDeleteWritten, kRemoveFolder}),
                                   112,
                                   "Writing the package file failed with error 112: There is not enough space on the "
                                   "disk."),
                   false},
        DeployCase{"ShortWriteReportedAsSuccess", 32, [](const DriveC&) { standin::LimitWrites(4); },
                   NotWrittenAfter(Lines({kNewFolder, kFindResource,
                                          {"CreateFileA(\"$PKG\", 0x40000000, 0x1, null, 1, 0x80, null) -> file#2",
                                           "WriteFile(file#2, $SIZE bytes, null)"},
                                          kDeleteWritten, kRemoveFolder}),
                                   112,
                                   "Writing the package file failed with error 112: There is not enough space on the "
                                   "disk."),
                   false},
        DeployCase{"LaunchFailsLeavesNothing", 32, [](const DriveC&) { standin::SetCreateProcessResult(false); },
                   Lines({{Related(kPolish32)},
                          kWalk0,
                          kWindowsFolder,
                          kNotSystem,
                          kNewFolder,
                          kFindResource,
                          kWrite,
                          Launch("/i \\\"$PKG\\\"", "error 2"),
                          kDeletePackage,
                          kRemoveFolder,
                          NotStarted("C:\\Windows\\system32\\msiexec.exe", 2,
                                     "Starting Windows Installer failed with error 2: The system cannot find the "
                                     "file specified.")}),
                   false},
        DeployCase{"SystemDirectoryUnknownStartsNothing", 32, [](const DriveC&) { standin::SetSystemDirectory(""); },
                   Lines({{Related(kPolish32)},
                          kWalk0,
                          kWindowsFolder,
                          kNotSystem,
                          kNewFolder,
                          kFindResource,
                          kWrite,
                          {"GetSystemDirectoryA(260)"},
                          kDeletePackage,
                          kRemoveFolder,
                          NotStarted("msiexec.exe", 3,
                                     "Finding the system folder failed with error 3: The system cannot find the path "
                                     "specified.")}),
                   false}),
    [](const ::testing::TestParamInfo<DeployCase>& info) { return std::string(info.param.name); });

// The second run finds this edition installed and reinstalls, but from a new folder named by the
// next draw; the first run's package stays beside it.
TEST_F(DeployTest, EachRunHasAFolderOfItsOwn)
{
    RegisterOutlook(32);
    EXPECT_EQ(0, RunLauncher());
    standin::SetInstalledProducts({kProduct32});
    EXPECT_EQ(0, RunLauncher());

    std::map<std::string, std::string> contents = m_drive.Contents();
    // The hex of the 16 bytes, 0x10 through 0x1f, drawn for the second run.
    std::string second = "C:\\Windows\\Temp\\Quenfold-101112131415161718191a1b1c1d1e1f";
    EXPECT_EQ(kPackage32, contents[kFirstFolder + "\\QuenfoldSetup.msi"]);
    EXPECT_EQ(kPackage32, contents[second + "\\QuenfoldSetup.msi"]);
    EXPECT_EQ(7u, contents.size()) << "Windows, Temp, system32 and two folders with a package each";
}

// The Polish edition is another product, and its two upgrade codes are that
// product's facts, which no release of ours changes. They stand here as
// literals, apart from app/editions.json, where the launcher's constants come
// from: a code mistyped there would otherwise pass every test built from it.
struct PolishEditionCase
{
    friend void PrintTo(const PolishEditionCase& c, std::ostream* out) { *out << c.bitness; }
    int bitness;
    const char* upgradeCode;
};

class PolishEditionTest : public DeployMachine, public ::testing::WithParamInterface<PolishEditionCase>
{
};

TEST_P(PolishEditionTest, IsRecognisedByItsOwnUpgradeCode)
{
    RegisterOutlook(GetParam().bitness);
    // A Polish edition answers the related query at index 0 for this literal code.
    standin::SetRelatedProduct(GetParam().upgradeCode, ERROR_SUCCESS, kOtherProduct);
    EXPECT_EQ(0, RunLauncher());
    // The Polish box must be the only box, and no process may be started.
    EXPECT_EQ(std::vector<std::string>{MessageBoxLine(kPolishText, kCaption, 0x30)}, LogFrom("MessageBoxA"))
        << "The launcher did not refuse the Polish " << GetParam().bitness << "-bit edition, upgrade code "
        << GetParam().upgradeCode << ". Its code in app/editions.json differs: a change to the other product's code "
        << "is made there and here, both on purpose.";
    EXPECT_TRUE(standin::Started().empty());
}

INSTANTIATE_TEST_SUITE_P(Editions, PolishEditionTest,
                         ::testing::Values(PolishEditionCase{64, "{2BBA2169-98B3-406E-95B9-EAF144491BA3}"},
                                           PolishEditionCase{32, "{6A4C3761-03B9-4F19-8527-7D9BFDA725AB}"}),
                         [](const ::testing::TestParamInfo<PolishEditionCase>& info) {
                             return "Polish" + std::to_string(info.param.bitness);
                         });
