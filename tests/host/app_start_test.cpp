#include <string>
#include <vector>

#include "drive_c.h"
#include "launcher_fixture.h"
#include "resource.h"

namespace {

// Gives the seven component lookups in the order the launcher makes them: the 64-bit marker, five
// 32-bit ones, then the trial one, each with a zeroed buffer and a length of 1023.
std::vector<std::string> SevenLookups()
{
    std::vector<std::string> lines;
    for (const char* code :
         {marker::k64, marker::k32[0], marker::k32[1], marker::k32[2], marker::k32[3], marker::k32[4], marker::kTrial})
        lines.push_back("MsiLocateComponentA(\"" + std::string(code) + "\", zeroed, 1023)");
    return lines;
}

struct LaunchPathRun
{
    std::vector<std::string> calls;
    std::vector<standin::StartedProcess> started;
};

// A whole run that launches: a 32-bit Outlook registered, both packages
// there, drive C: new.
LaunchPathRun RunOnTheLaunchPath(const char* commandLine)
{
    // Both runs of a test take this same setup, so only the command line differs between them.
    ScriptLauncherMachine();
    standin::SetComponentState(marker::k32[0], INSTALLSTATE_LOCAL);
    standin::AddResource("MSI", IDR_PACKAGE_X64, "64-bit package", 14);
    standin::AddResource("MSI", IDR_PACKAGE_X86, "32-bit package", 14);
    DriveC drive;
    drive.Mount();
    AfxWinMain(standin::Module(), nullptr, const_cast<LPSTR>(commandLine), SW_SHOW);
    return {standin::Log(), standin::Started()};
}

} // namespace

TEST_F(LauncherTest, NoOutlookRunsStartUpProbeAndOneBoxThenExitsZero)
{
    // Set before the log is cleared, so the expected lines hold only the launcher's own calls.
    SetErrorMode(0x4);
    standin::ClearLog();
    EXPECT_EQ(0, RunLauncher());

    // Title string 57344 (0xE000) is tried before the module file name. Then come the seven
    // lookups, string 135 (IDS_OUTLOOK_NOT_FOUND) and the box with type 0x30.
    std::vector<std::string> expected = {"SetErrorMode(0x0)", "SetErrorMode(0x8005)", "LoadStringA(module, 57344)",
                                         "GetModuleFileNameA(module)"};
    for (const std::string& line : SevenLookups())
        expected.push_back(line);
    expected.push_back("LoadStringA(module, 135)");
    // The caption comes from the default module file name, with its directory and ".exe" dropped.
    expected.push_back(MessageBoxLine(kNotFoundText, "Q7QuenfoldSetupBootEN", 0x30));
    EXPECT_EQ(expected, standin::Log());
}

TEST_F(LauncherTest, TrialOutlookShowsTheTrialMessage)
{
    // Only the trial marker is set, and the log from string 138 (IDS_OUTLOOK_TRIAL) on is expected
    // to hold just that load and the trial box.
    standin::SetComponentState(marker::kTrial, INSTALLSTATE_LOCAL);
    EXPECT_EQ(0, RunLauncher());
    EXPECT_EQ((std::vector<std::string>{"LoadStringA(module, 138)",
                                        MessageBoxLine(kTrialText, "Q7QuenfoldSetupBootEN", 0x30)}),
              LogFrom("LoadStringA(module, 138)"));
}

TEST_F(LauncherTest, CommandLineArgumentsChangeNoCallNorTheInstallersCommandLine)
{
    LaunchPathRun plain = RunOnTheLaunchPath("");
    // Without a launch in the plain run, equal logs would prove nothing.
    ASSERT_EQ(1u, plain.started.size()) << "the run without arguments launched nothing to compare with";
    // msiexec options, a product code and a quoted path with a space are all expected to be
    // ignored.
    LaunchPathRun given = RunOnTheLaunchPath("/qn /x {00D5F9CA-4DB7-4868-BC51-CA2E6891350E} REINSTALL=ALL \"C:\\x y\"");
    EXPECT_EQ(plain.calls, given.calls);
    ASSERT_EQ(1u, given.started.size());
    EXPECT_EQ(plain.started[0].commandLine, given.started[0].commandLine);
}

TEST_F(LauncherTest, BothBitnessesRegisteredSetUpThe64BitEdition)
{
    // With both bitnesses registered, the first Polish query uses the 64-bit edition's upgrade
    // code.
    standin::SetComponentState(marker::k64, INSTALLSTATE_LOCAL);
    standin::SetComponentState(marker::k32[0], INSTALLSTATE_LOCAL);
    EXPECT_EQ(0, RunLauncher());
    EXPECT_EQ("MsiEnumRelatedProductsA(\"" QUENFOLD_EDITION_X64_POLISH_UPGRADE_CODE "\", 0, 0, zeroed)",
              LogFrom("MsiEnumRelatedProductsA").at(0));
}

struct DispatchCase
{
    friend void PrintTo(const DispatchCase& c, std::ostream* out) { *out << c.result; }
    OutlookProbeResult result;
    std::string firstCall; // after the probe
};

class DispatchTest : public LauncherTest, public ::testing::WithParamInterface<DispatchCase>
{
};

TEST_P(DispatchTest, ActsOnTheProbeResult)
{
    RunLauncher(); // derives the title
    // Clearing the log here leaves the dispatch's own call first: a related query for an edition,
    // or the string of a box.
    standin::ClearLog();
    App().ActOnProbeResult(GetParam().result);
    ASSERT_FALSE(standin::Log().empty());
    EXPECT_EQ(GetParam().firstCall, standin::Log().front());
}

// Results outside the four named ones, such as 7 and -1, take the not-found branch.
INSTANTIATE_TEST_SUITE_P(
    AllResults, DispatchTest,
    ::testing::Values(DispatchCase{Outlook32, "MsiEnumRelatedProductsA(\"" QUENFOLD_EDITION_X86_POLISH_UPGRADE_CODE
                                              "\", 0, 0, zeroed)"},
                      DispatchCase{Outlook64, "MsiEnumRelatedProductsA(\"" QUENFOLD_EDITION_X64_POLISH_UPGRADE_CODE
                                              "\", 0, 0, zeroed)"},
                      DispatchCase{OutlookMissing, "LoadStringA(module, 135)"},
                      DispatchCase{OutlookTrial, "LoadStringA(module, 138)"},
                      DispatchCase{7, "LoadStringA(module, 135)"}, DispatchCase{-1, "LoadStringA(module, 135)"}));

struct TitleCase
{
    friend void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.moduleFileName; }
    std::string moduleFileName;
    std::string title;
};

class TitleTest : public LauncherTest, public ::testing::WithParamInterface<TitleCase>
{
};

// The caption is the last path part with only its last extension dropped. "my.setup.exe" gives
// "my.setup", the dot in the folder "a.b" is not taken as an extension, and a 700-character folder
// still gives "Long".
TEST_P(TitleTest, CaptionIsTheFileNameWithoutDirectoryAndExtension)
{
    standin::SetModuleFileName(GetParam().moduleFileName);
    EXPECT_EQ(0, RunLauncher());
    EXPECT_EQ(MessageBoxLine(kNotFoundText, GetParam().title, 0x30), standin::Log().back());
}

INSTANTIATE_TEST_SUITE_P(Names, TitleTest,
                         ::testing::Values(TitleCase{"C:\\Downloads\\Setup.exe", "Setup"},
                                           TitleCase{"C:\\Downloads\\my.setup.exe", "my.setup"},
                                           TitleCase{"D:\\Installer.exe", "Installer"},
                                           TitleCase{"C:\\a.b\\NoExtension", "NoExtension"},
                                           TitleCase{"\\\\server\\share\\Q7.EXE", "Q7"},
                                           TitleCase{"C:\\" + std::string(700, 'd') + "\\Long.exe", "Long"}));

TEST_F(LauncherTest, StringE000WinsOverTheFileName)
{
    // When the module has title string 0xE000, it is used in place of the file name.
    standin::AddString(0xE000, "Quenfold Setup");
    EXPECT_EQ(0, RunLauncher());
    EXPECT_EQ(MessageBoxLine(kNotFoundText, "Quenfold Setup", 0x30), standin::Log().back());
}

struct BoxTypeCase
{
    friend void PrintTo(const BoxTypeCase& c, std::ostream* out) { *out << c.given; }
    UINT given;
    UINT shown;
};

class MessageBoxTypeTest : public LauncherTest, public ::testing::WithParamInterface<BoxTypeCase>
{
};

TEST_P(MessageBoxTypeTest, ExclamationIsAddedOnlyToIconlessOkBoxes)
{
    // This run derives the caption that the box then uses.
    RunLauncher();
    AfxMessageBox("text", GetParam().given, 0);
    EXPECT_EQ(MessageBoxLine("text", "Q7QuenfoldSetupBootEN", GetParam().shown), standin::Log().back());
}

// MB_OK and MB_OKCANCEL without an icon gain MB_ICONEXCLAMATION (0x30). MB_YESNO stays 0x4, and an
// icon already given is kept as it is.
INSTANTIATE_TEST_SUITE_P(Types, MessageBoxTypeTest,
                         ::testing::Values(BoxTypeCase{MB_OK, 0x30}, BoxTypeCase{MB_OKCANCEL, 0x31},
                                           BoxTypeCase{MB_YESNO, 0x4}, BoxTypeCase{MB_OK | MB_ICONHAND, 0x10},
                                           BoxTypeCase{MB_OKCANCEL | MB_ICONASTERISK, 0x41},
                                           BoxTypeCase{MB_OK | MB_ICONEXCLAMATION, 0x30}));

TEST_F(LauncherTest, BaseExitInstanceReturnsZero)
{
    // The qualified call reaches CWinApp's own ExitInstance, not any override.
    CWinApp& base = App();
    EXPECT_EQ(0, base.CWinApp::ExitInstance());
    EXPECT_FALSE(App().InitInstance());
}
