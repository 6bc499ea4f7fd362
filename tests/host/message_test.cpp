// The boxes a failure ends in, word for word: what was left behind and
// where, texts the string table could not give, and the caption of a
// module whose name cannot be read.
#include <functional>
#include <string>
#include <vector>

#include "drive_c.h"
#include "launcher_fixture.h"
#include "resource.h"

namespace {

// The folder the launcher's first attempt makes in C:\Windows\Temp; every expected text below that
// names a folder or the package builds on it, so they all follow kFirstFolderName.
const std::string kFolder = std::string("C:\\Windows\\Temp\\") + kFirstFolderName;
// The package path inside that folder, as the boxes name it when it is left behind.
const std::string kPackage = kFolder + "\\QuenfoldSetup.msi";
// A FailureForm gives a label and the error code the faulted call reports; the cases below also
// set a third and fourth member where a call must answer ERROR_SUCCESS yet leave its object.
const standin::FailureForm kAccessDenied = {"access denied", ERROR_ACCESS_DENIED};
const standin::FailureForm kSharingViolation = {"sharing violation", ERROR_SHARING_VIOLATION};

// Opening of every box after CreateProcessA is refused with access denied: what could not start,
// where, and the error's number and system text, ending in a blank line before the report of what
// was left.
const std::string kNotStartedHead = "The Installer could not start Windows Installer "
                                    "(C:\\Windows\\system32\\msiexec.exe) for the installation package in " +
                                    kFolder +
                                    ".\n\nStarting Windows Installer failed with error 5: Access is denied.\n\n";
// Starts with the blank line that separates the report from the advice, so the report itself ends
// without a newline.
const std::string kNotStartedAdvice = "\n\nMake sure that Windows Installer is available on this system and retry.";
// Both left and both scheduled: the package's line comes first, then the folder's, joined by a
// single newline.
const std::string kBothGoAtTheRestart =
    kNotStartedHead + "The package " + kPackage +
    " could not be removed; Windows will remove it when the computer restarts.\nThe folder " + kFolder +
    " could not be removed; Windows will remove it when the computer restarts." + kNotStartedAdvice;
// Opening of the boxes for a package that could not be written, with error 112 and its system
// text, ending in a blank line.
const std::string kNotWrittenHead = "The Installer could not write the installation package into a new folder in "
                                    "C:\\Windows\\Temp.\n\nWriting the package file failed with error 112: There is "
                                    "not enough space on the disk.\n\n";
// Unlike kNotStartedAdvice it has no leading blank line; the head or an explicit "\n\n" after the
// report supplies it.
const std::string kNotWrittenAdvice = "Make sure that this folder exists and that its disk has free space, and retry.";

// One row of the table: its script arranges the faults, and text, caption and pending are what the
// single box and the scheduled removals must be; cases that give only three members expect the
// default caption and nothing scheduled.
struct MessageCase
{
    // Lets the test framework print the case by its name instead of by its bytes when an
    // expectation fails.
    friend void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    std::function<void()> script;
    std::string text;
    std::string caption = "Q7QuenfoldSetupBootEN";
    // Compared with vector equality, so the order of scheduling counts, as well as each path.
    std::vector<std::string> pending = {}; // scheduled for removal at the restart
};

void RegisterOutlook32()
{
    // Marks the component marker::k32[1] as locally installed; the cases that must get as far as
    // writing and starting the package call this first, while the cases expecting kNotFoundText or
    // kTrialText leave it out.
    standin::SetComponentState(marker::k32[1], INSTALLSTATE_LOCAL);
}

// Makes the occurrence-th call of that name fail as form says; the default of 1 is the first call,
// and 2 lets the first call succeed.
void Fail(const char* call, const standin::FailureForm& form, int occurrence = 1)
{
    standin::InjectFault(call, occurrence, form);
}

class MessageTest : public LauncherTest, public ::testing::WithParamInterface<MessageCase>
{
protected:
    // The base fixture's SetUp runs first, then the drive is mounted and the 32-bit package
    // resource added, before any case's script sets its faults.
    void SetUp() override
    {
        LauncherTest::SetUp();
        m_drive.Mount();
        // The package resource is the 7 bytes of "package".
        standin::AddResource("MSI", IDR_PACKAGE_X86, "package", 7);
    }
    // Kept for the whole test, so the paths checked after the restart are read from the same drive
    // through Native.
    DriveC m_drive;
};

} // namespace

TEST_P(MessageTest, TellsWhatFailedAndWhatWasLeft)
{
    // The script runs before RunLauncher, so the faults are in place for the launcher's first
    // call.
    GetParam().script();
    // Exit code 0 is expected even though each run fails: the failure is reported only through the
    // box.
    EXPECT_EQ(0, RunLauncher());
    std::vector<standin::ShownBox> boxes = standin::Boxes();
    // An ASSERT, so boxes[0] is never read when no box was shown.
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(GetParam().text, boxes[0].text);
    EXPECT_EQ(GetParam().caption, boxes[0].caption);
    EXPECT_EQ(GetParam().pending, standin::PendingDeletions());
    // No case may start a process; each ends in the box instead.
    EXPECT_TRUE(standin::Started().empty());
    // What the box says Windows will remove at the restart goes then.
    standin::Restart();
    // Every path the box promised to Windows must be gone from the host drive once
    // standin::Restart has run.
    for (const std::string& path : GetParam().pending)
        EXPECT_FALSE(FileExists(m_drive.Native(path))) << path;
}

// The test name is the case's name, so each name must be unique and usable as an identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageTest,
    ::testing::Values(
        MessageCase{"LaunchFailedEverythingRemoved",
                    [] {
                        RegisterOutlook32();
                        // Only the launch fails; both removals succeed, so the report is the one
                        // sentence saying both went.
                        Fail("CreateProcessA", kAccessDenied);
                    },
                    kNotStartedHead + "The package and its folder were removed." + kNotStartedAdvice},
        MessageCase{"PackageHeldAfterAFailedLaunchGoesAtTheRestart",
                    [] {
                        RegisterOutlook32();
                        Fail("CreateProcessA", kAccessDenied);
                        // The package cannot be deleted, so it is scheduled, and the folder, still
                        // holding it, is scheduled after it.
                        Fail("DeleteFileA", kSharingViolation);
                    },
                    kBothGoAtTheRestart,
                    "Q7QuenfoldSetupBootEN",
                    {kPackage, kFolder}},
        MessageCase{"FolderLeftThoughRemovalSaidDoneGoesAtTheRestart",
                    [] {
                        RegisterOutlook32();
                        Fail("CreateProcessA", kAccessDenied);
                        // RemoveDirectoryA answers success but, as its label says, the folder is
                        // left; only the folder is expected to be scheduled and named.
                        Fail("RemoveDirectoryA", {"left on close", ERROR_SUCCESS, true});
                    },
                    kNotStartedHead + "The folder " + kFolder +
                        " could not be removed; Windows will remove it when the computer restarts." + kNotStartedAdvice,
                    "Q7QuenfoldSetupBootEN",
                    {kFolder}},
        MessageCase{"SystemTextNamesWhatItIsAbout",
                    [] {
                        RegisterOutlook32();
                        // The system text for this error takes the file name as its insert, so the
                        // expected box shows msiexec's path inside it.
                        Fail("CreateProcessA", {"bad image", ERROR_BAD_EXE_FORMAT});
                    },
                    "The Installer could not start Windows Installer (C:\\Windows\\system32\\msiexec.exe) for the "
                    "installation package in " +
                        kFolder +
                        ".\n\nStarting Windows Installer failed with error 193: C:\\Windows\\system32\\msiexec.exe "
                        "is not a valid Win32 application.\n\nThe package and its folder were removed." +
                        kNotStartedAdvice},
        // A file still being deleted answers "access denied": it may well
        // be there, so it is scheduled and named.
        MessageCase{"PackageLeftWhoseLookIsRefusedGoesAtTheRestart",
                    [] {
                        RegisterOutlook32();
                        Fail("CreateProcessA", kAccessDenied);
                        // DeleteFileA answers success but leaves the file, and the following look
                        // at the file is refused, so both package and folder must be scheduled.
                        Fail("DeleteFileA", {"left on close", ERROR_SUCCESS, true, false});
                        Fail("GetFileAttributesA", kAccessDenied);
                    },
                    kBothGoAtTheRestart,
                    "Q7QuenfoldSetupBootEN",
                    {kPackage, kFolder}},
        // The generator sets no error: the taken name's is not its own.
        MessageCase{"RandomNameFailingAfterATakenNameTellsItsOwnError",
                    [] {
                        RegisterOutlook32();
                        Fail("CreateDirectoryA", {"name taken", ERROR_ALREADY_EXISTS});
                        // The second RtlGenRandom call, the draw after the taken name, fails
                        // without setting an error; the box must give error 31, not
                        // ERROR_ALREADY_EXISTS.
                        Fail("RtlGenRandom", {"generator failed", ERROR_SUCCESS, false, false}, 2);
                    },
                    "The Installer could not write the installation package into a new folder in C:\\Windows\\Temp."
                    "\n\nDrawing a random name for the folder failed with error 31.\n\n" +
                        kNotWrittenAdvice},
        // Windows would not remove the folder at the restart with the
        // package still in it: both are the user's to remove.
        MessageCase{"PackageThatCannotGoNorBeScheduledKeepsItsFolderToo",
                    [] {
                        RegisterOutlook32();
                        Fail("CreateProcessA", kAccessDenied);
                        Fail("DeleteFileA", kAccessDenied);
                        // Both the delete and the scheduling of the package fail, so nothing is
                        // scheduled (pending stays empty) and both package and folder are named
                        // for the user.
                        Fail("MoveFileExA", kAccessDenied);
                    },
                    kNotStartedHead + "The package " + kPackage +
                        " could not be removed; please remove it yourself.\nThe folder " + kFolder +
                        " could not be removed; please remove it yourself." + kNotStartedAdvice},
        MessageCase{"FolderThatCannotGoNorBeScheduledIsNamed",
                    [] {
                        RegisterOutlook32();
                        Fail("WriteFile", {"disk full", ERROR_DISK_FULL});
                        Fail("RemoveDirectoryA", kAccessDenied);
                        // The write fails and the folder can be neither removed nor scheduled;
                        // only the folder is named, and an explicit blank line separates its
                        // report from kNotWrittenAdvice.
                        Fail("MoveFileExA", kAccessDenied);
                    },
                    kNotWrittenHead + "The folder " + kFolder +
                        " could not be removed; please remove it yourself.\n\n" + kNotWrittenAdvice},
        MessageCase{"ErrorWithoutTextKeepsItsNumber",
                    [] {
                        RegisterOutlook32();
                        Fail("CreateDirectoryA", {"disk full", ERROR_DISK_FULL});
                        // FormatMessageA finds no text, so the error appears as its number alone,
                        // "error 112." with no colon.
                        Fail("FormatMessageA", {"no text", ERROR_MR_MID_NOT_FOUND});
                    },
                    "The Installer could not write the installation package into a new folder in C:\\Windows\\Temp."
                    "\n\nCreating the folder failed with error 112.\n\n" +
                        kNotWrittenAdvice},
        MessageCase{"NotFoundTextBuiltInWhenTheStringTableFails",
                    [] {
                        // The second LoadStringA fails; the box must still carry the whole of
                        // kNotFoundText.
                        Fail("LoadStringA", {"name not found", ERROR_RESOURCE_NAME_NOT_FOUND}, 2);
                    },
                    kNotFoundText},
        MessageCase{"TrialTextBuiltInWhenTheStringTableFails",
                    [] {
                        // The trial marker installed makes the trial text the one expected when
                        // the string table fails.
                        standin::SetComponentState(marker::kTrial, INSTALLSTATE_LOCAL);
                        Fail("LoadStringA", {"name not found", ERROR_RESOURCE_NAME_NOT_FOUND}, 2);
                    },
                    kTrialText},
        MessageCase{"ModuleNameUnreadableStillCaptioned", [] { Fail("GetModuleFileNameA", kAccessDenied); },
                    kNotFoundText, "Setup"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });
