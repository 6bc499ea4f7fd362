/*
 * Tests how Q7QueryTempDirectory names the temporary folder: it reads the narrow text of
 * GetTempPathA, then the wide text of GetTempPathW, and asks GetShortPathNameW only when the
 * narrow text does not name the same folder, answering Found, NotAnsi or NotFound. Each case also
 * checks the exact calls made, through standin::Log. ShortTempFolderTest then runs the whole
 * launcher against a real host folder reachable only by its short name, for a fresh install, a
 * reinstall and a missing short name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "launcher_fixture.h"
#include "launcher_messages.h"
#include "q7_temp_directory.h"
#include "resource.h"
#include "scratch_dir.h"
#include "stand_in.h"

namespace {

// Narrow texts are in the stand-in's code page (ISO 8859-1); wide ones and
// short names in UTF-8.
struct TempCase
{
    friend void PrintTo(const TempCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    std::string narrow;
    std::string wide; // empty: the same folder as the narrow text
    // nullptr sets no short name at all; "" sets one whose query fails.
    const char* shortName;
    Q7TempDirectory status;
    std::string directory;
    // Whether GetShortPathNameW of the wide text must appear in the log.
    bool asksForShortName;
};

const std::string kPolishWide = "C:\\users\\\xC5\x81ukasz Nowak\\Temp\\"; // Ł
// The narrow text Windows gives for the Polish wide folder, with Ł fitted to L, naming a folder
// that does not exist.
const std::string kBestFit = "C:\\users\\Lukasz Nowak\\Temp\\";
const std::string kGreekWide = "C:\\users\\\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7\\Temp\\"; // Ελένη
// The narrow text for the Greek folder, whose letters have no fit in the code page.
const std::string kQuestionMarks = "C:\\users\\?????\\Temp\\";

class TempDirectoryTest : public ::testing::TestWithParam<TempCase>
{
};

} // namespace

TEST_P(TempDirectoryTest, NamesTheFolderOrSaysWhyNot)
{
    const TempCase& c = GetParam();
    // TEST_P has no SetUp here, so state and log from the previous case are cleared first.
    standin::Reset();
    standin::SetTempPath(c.narrow);
    if (!c.wide.empty())
        standin::SetWideTempPath(c.wide);
    if (c.shortName != nullptr)
        standin::SetShortPathName(c.wide, c.shortName);

    CStringA directory;
    EXPECT_EQ(c.status, Q7QueryTempDirectory(directory));
    EXPECT_EQ(c.directory, directory.GetString());
    // Every run reads the narrow text with room for 1023 characters; the wide text is read, with
    // room for 1024, only when that read succeeded.
    std::vector<std::string> calls = {"GetTempPathA(1023)"};
    if (c.status != Q7TempDirectory::NotFound)
        calls.push_back("GetTempPathW(1024)");
    if (c.asksForShortName)
        calls.push_back("GetShortPathNameW(\"" + c.wide + "\")");
    EXPECT_EQ(calls, standin::Log());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TempDirectoryTest,
    ::testing::Values(TempCase{"SameFolder", "C:\\Temp\\", "", nullptr, Q7TempDirectory::Found, "C:\\Temp\\", false},
                      TempCase{"SameFolderOutsideAscii", "C:\\users\\Zo\xEB\\Temp\\", "C:\\users\\Zo\xC3\xAB\\Temp\\",
                               nullptr, Q7TempDirectory::Found, "C:\\users\\Zo\xEB\\Temp\\", false},
                      TempCase{"BestFitTextGivesTheShortName", kBestFit, kPolishWide, "C:\\users\\UKASZN~1\\Temp\\",
                               Q7TempDirectory::Found, "C:\\users\\UKASZN~1\\Temp\\", true},
                      TempCase{"QuestionMarksGiveTheShortName", kQuestionMarks, kGreekWide, "C:\\users\\9A8C~1\\Temp\\",
                               Q7TempDirectory::Found, "C:\\users\\9A8C~1\\Temp\\", true},
                      // A volume without short names answers the long name itself.
                      TempCase{"NoShortNamesKeepsTheNarrowText", kBestFit, kPolishWide, nullptr,
                               Q7TempDirectory::NotAnsi, kBestFit, true},
                      TempCase{"ShortNameQueryFailing", kQuestionMarks, kGreekWide, "", Q7TempDirectory::NotAnsi,
                               kQuestionMarks, true},
                      TempCase{"ShortNameOutsideTheCodePage", kBestFit, kPolishWide,
                               "C:\\users\\\xC5\x81UKASZ~1\\Temp\\", Q7TempDirectory::NotAnsi, kBestFit, true},
                      TempCase{"TooLong", std::string(1023, 'T'), "", nullptr, Q7TempDirectory::NotFound, "", false}),
    [](const ::testing::TestParamInfo<TempCase>& info) { return std::string(info.param.name); });

// The whole deployment through the short name: a real folder here, named
// in the narrow text only by a best fit that does not exist.
class ShortTempFolderTest : public LauncherTest
{
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        // The package resource's bytes are kPackage, so the file written can be compared with it.
        standin::AddResource("MSI", IDR_PACKAGE_X86, kPackage.data(), kPackage.size());
        standin::SetComponentState(marker::k32[0], INSTALLSTATE_LOCAL);
        // Only this folder exists on the host; the best-fit "Lukasz" and the wide "Łukasz" folders
        // are never made.
        m_short = m_dir.Path() + "/LUKASZ~1/";
        mkdir(m_short.c_str(), 0700);
        standin::SetTempPath(m_dir.Path() + "/Lukasz/");
        standin::SetWideTempPath(m_dir.Path() + "/\xC5\x81ukasz/");
    }

    const std::string kPackage = "the 32-bit package";
    ScratchDir m_dir;
    std::string m_short;
};

TEST_F(ShortTempFolderTest, FreshAndReinstallUseTheShortNameThroughout)
{
    // Maps the wide text to the real short folder, so the query succeeds.
    standin::SetShortPathName(m_dir.Path() + "/\xC5\x81ukasz/", m_short);
    std::string path = m_short + "QuenfoldSetup.msi";

    EXPECT_EQ(0, RunLauncher());
    EXPECT_EQ(kPackage, ReadFile(path));
    // The best-fit folder must never have been made.
    EXPECT_FALSE(FileExists(m_dir.Path() + "/Lukasz"));
    // From the first DeleteFileA on: the first call deletes the package in the short folder, and
    // the last opens that same package with no files left open.
    std::vector<std::string> log = LogFrom("DeleteFileA");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("DeleteFileA(\"" + path + "\")", log.front());
    EXPECT_EQ("ShellExecuteA(null, \"open\", \"" + path + "\", \"\", \"\", 5) open files 0", log.back());

    // With the product code installed the second run is a reinstall; ClearLog makes Log().back()
    // the second run's last call.
    standin::SetInstalledProducts({"{19FC2D4B-65FE-4250-A0A5-768E4AA7D22D}"});
    standin::ClearLog();
    EXPECT_EQ(0, RunLauncher());
    EXPECT_EQ("ShellExecuteA(null, \"open\", \"msiexec.exe\", \"/i \\\"" + path +
                  "\\\" REINSTALL=ALL REINSTALLMODE=vomus\", \"\", 5) open files 0",
              standin::Log().back());
}

// No short name is set, so the query answers the long name itself and the launcher stops with the
// box.
TEST_F(ShortTempFolderTest, WithoutAShortNameNothingIsTouchedAndTheUserIsTold)
{
    std::string bestFitPath = m_dir.Path() + "/Lukasz/QuenfoldSetup.msi";
    CStringA message;
    message.Format(kPackageNotWritten, bestFitPath.c_str());

    EXPECT_EQ(0, RunLauncher());
    // The log from GetTempPathA on holds only the three queries and the box, so nothing was
    // written or made.
    EXPECT_EQ((std::vector<std::string>{"GetTempPathA(1023)", "GetTempPathW(1024)",
                                        "GetShortPathNameW(\"" + m_dir.Path() + "/\xC5\x81ukasz/\")",
                                        MessageBoxLine(message.GetString(), "Q7QuenfoldSetupBootEN", 0x30)}),
              LogFrom("GetTempPathA"));
}
