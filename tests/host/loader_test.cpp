// The framework's Windows side over the stand-in's loader, each run from
// the executable's entry in a fresh process: the DLL search restricted
// before the first load, the fallback where the system lacks the calls, and
// what the user is told when a library or a function is missing.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "drive_c.h"
#include "fresh_process.h"
#include "launcher_fixture.h"
#include "launcher_messages.h"
#include "resource.h"

namespace {

const char kSystem32[] = "C:\\Windows\\system32\\";
// The case that uses this passes sizeof minus 2 bytes, dropping the terminator and the trailing
// backslash.
const char kWideSystem32[] = "C:\\Windows\xC5\x81\\system32\\"; // in UTF-8
const char kUnreachable[] = "The Installer could not reach Windows Installer on this system, so it cannot tell "
                            "whether Microsoft Outlook is installed.\n\nMake sure that Windows Installer is available "
                            "on this system and retry.";
// The package folder the first run creates. It is named in the box shown when the environment
// cannot be built.
const std::string kFolder = std::string("C:\\Windows\\Temp\\") + kFirstFolderName;
// The log line of the image-load policy call. In every case where the call exists, it comes right
// after the search setup.
const std::string kPolicy = "SetProcessMitigationPolicy(10, no remote 1 no low label 1 prefer system 1)";

std::string Load(const std::string& library, const char* flags, const std::string& system32 = kSystem32)
{
    return "LoadLibraryExW(\"" + system32 + library + "\", " + flags + ")";
}

// Without the loader update: the current directory out of the search,
// then each library that Windows' own load by name later, by its full path.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    // first is taken by value, so callers can pass a braced list and get back a new vector with
    // second appended.
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<std::string> Fallback()
{
    // The fallback starts with an empty DLL directory. Each listed library then follows by full
    // path with flags 0x8, in the order written.
    std::vector<std::string> calls = {"SetDllDirectoryA(\"\")"};
    std::istringstream names("apphelp clbcatq comctl32 cryptbase cryptsp dbghelp dwmapi msimg32 mspatcha ntmarta "
                             "oleacc profapi propsys riched20 rsaenh secur32 setupapi shlwapi sxs userenv uxtheme "
                             "version winmm wtsapi32");
    // The names are read split at whitespace, so each becomes one Load line.
    for (std::string name; names >> name;)
        calls.push_back(Load(name + ".dll", "0x8"));
    return calls;
}

// The search's calls, then the four libraries of a whole run loaded.
std::vector<std::string> FullRun(std::vector<std::string> search, const char* flags)
{
    // These four load in this order in a run that reaches the start of the installer. Their flags
    // follow whichever search setup was taken.
    for (const char* library : {"user32.dll", "msi.dll", "advapi32.dll", "userenv.dll"})
        search.push_back(Load(library, flags));
    return search;
}

void RegisterOutlook32()
{
    // Setting the fourth 32-bit marker local lets the run go on to start the installer instead of
    // ending in a box.
    standin::SetComponentState(marker::k32[3], INSTALLSTATE_LOCAL);
}

struct LoaderCase
{
    friend void PrintTo(const LoaderCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    std::function<void()> script;
    std::vector<std::string> loader; // the DLL search's and the loader's calls, in order
    std::string box;                 // empty: the installer is started
};

bool IsLoaderCall(const std::string& line)
{
    // Keeps only the lines that begin with one of the four search or load calls. rfind(call, 0)
    // matches at position 0 and nowhere else.
    for (const char* call :
         {"SetDefaultDllDirectories(", "SetDllDirectoryA(", "SetProcessMitigationPolicy(", "LoadLibraryExW("})
        if (line.rfind(call, 0) == 0)
            return true;
    return false;
}

// The run's loader calls, boxes and started programs, one a line.
std::vector<std::string> RunFromTheEntry(const LoaderCase& c)
{
    // The whole run happens in a child, so the forwarders and the DLL search start untouched. Its
    // lines come back as one newline-joined string.
    std::string answer = InFreshProcess([&c] {
        ScriptLauncherMachine();
        DriveC drive;
        drive.Mount();
        standin::AddResource("MSI", IDR_PACKAGE_X86, "package", 7);
        c.script();
        char commandLine[] = "";
        // Enters at WinMain, the executable's entry, and records its exit code as the first line.
        std::string lines = "exit " + std::to_string(WinMain(standin::Module(), nullptr, commandLine, SW_SHOW)) + "\n";
        for (const std::string& line : standin::Log())
            if (IsLoaderCall(line))
                lines += line + "\n";
        for (const standin::ShownBox& box : standin::Boxes())
            lines += "box " + MessageBoxLine(box.text, box.caption, 0x30) + "\n";
        for (const standin::StartedProcess& started : standin::Started())
            lines += "started " + started.application + "\n";
        return lines;
    });
    std::vector<std::string> lines;
    std::istringstream stream(answer);
    // Splits the answer back into lines. A failed child arrives as a single line naming its
    // status.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

class LoaderTest : public ::testing::TestWithParam<LoaderCase>
{
};

} // namespace

TEST_P(LoaderTest, RestrictsTheSearchAndTellsWhatIsMissing)
{
    const LoaderCase& c = GetParam();
    // Every case exits with 0 and lists its loader calls. It must then end in exactly one box or
    // exactly one msiexec started from the narrow system directory.
    std::vector<std::string> expected = {"exit 0"};
    expected.insert(expected.end(), c.loader.begin(), c.loader.end());
    expected.push_back(c.box.empty() ? "started " + std::string(kSystem32) + "msiexec.exe"
                                     : "box " + MessageBoxLine(c.box, "Q7QuenfoldSetupBootEN", 0x30));
    EXPECT_EQ(expected, RunFromTheEntry(c));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderTest,
    ::testing::Values(
        LoaderCase{"SystemDirectoryOnlyBeforeTheFirstLoad", RegisterOutlook32,
                   FullRun({"SetDefaultDllDirectories(0x800)", kPolicy}, "0x800"), ""},
        LoaderCase{"WithoutSetDefaultDllDirectoriesTheCurrentDirectoryLeavesTheSearch",
                   [] {
                       RegisterOutlook32();
                       // Without SetDefaultDllDirectories, the fallback's calls come first, and
                       // the four run libraries load with 0x8 instead of 0x800.
                       standin::RemoveFunction("SetDefaultDllDirectories");
                   },
                   FullRun(Joined(Fallback(), {kPolicy}), "0x8"), ""},
        LoaderCase{"WithoutSetDefaultDllDirectoriesALibraryThatIsNotThereIsLookedForNowhereElse",
                   [] {
                       RegisterOutlook32();
                       standin::RemoveFunction("SetDefaultDllDirectories");
                       // A library missing from the fallback list changes no logged call. Its
                       // full-path load is still attempted, and the run still starts.
                       standin::RemoveLibrary("cryptbase.dll");
                   },
                   FullRun(Joined(Fallback(), {kPolicy}), "0x8"), ""},
        LoaderCase{
            "SetDefaultDllDirectoriesRefusedTakesTheFallback",
            [] {
                RegisterOutlook32();
                // The call is made to fail with invalid parameter. It is still logged, and the
                // fallback follows just as if it were absent.
                standin::InjectFault("SetDefaultDllDirectories", 1, {"invalid parameter", ERROR_INVALID_PARAMETER});
            },
            FullRun(Joined({"SetDefaultDllDirectories(0x800)"}, Joined(Fallback(), {kPolicy})), "0x8"), ""},
        LoaderCase{"WithoutTheImagePolicyStillStarts",
                   [] {
                       RegisterOutlook32();
                       // Without the policy call, the search setup is unchanged and the run still
                       // starts.
                       standin::RemoveFunction("SetProcessMitigationPolicy");
                   },
                   FullRun({"SetDefaultDllDirectories(0x800)"}, "0x800"), ""},
        // A best-fit narrow name of the system directory may name another
        // folder: the libraries come from the folder the wide name names.
        LoaderCase{"SystemFolderNamedOutsideTheCodePageLoadsByItsWideName",
                   [] {
                       RegisterOutlook32();
                       // The narrow names carry a ? where the wide names have a character outside
                       // the code page. The libraries load from the wide system directory, and the
                       // run ends after msi.dll with the box for a temp folder that was not found.
                       standin::SetSystemDirectory("C:\\Windows?\\system32");
                       standin::SetWideSystemDirectory(std::string(kWideSystem32, sizeof kWideSystem32 - 2));
                       standin::SetWindowsDirectory("C:\\Windows?");
                       standin::SetWideWindowsDirectory("C:\\Windows\xC5\x81");
                   },
                   {"SetDefaultDllDirectories(0x800)", kPolicy, Load("user32.dll", "0x800", kWideSystem32),
                    Load("msi.dll", "0x800", kWideSystem32)},
                   kTempFolderNotFound},
        LoaderCase{"WindowsInstallerThatDoesNotLoadIsNotAMissingOutlook",
                   [] { standin::RemoveLibrary("msi.dll"); },
                   {"SetDefaultDllDirectories(0x800)", kPolicy, Load("user32.dll", "0x800"), Load("msi.dll", "0x800")},
                   kUnreachable},
        LoaderCase{"WindowsInstallerWithoutTheLookupIsNotAMissingOutlook",
                   [] { standin::RemoveFunction("MsiLocateComponentA"); },
                   {"SetDefaultDllDirectories(0x800)", kPolicy, Load("user32.dll", "0x800"), Load("msi.dll", "0x800")},
                   kUnreachable},
        LoaderCase{"Advapi32ThatDoesNotLoadWritesNothing",
                   [] {
                       RegisterOutlook32();
                       // With advapi32 missing, its load is the last logged one. The box quotes
                       // error 126 for the folder's security descriptor, and nothing is started.
                       standin::RemoveLibrary("advapi32.dll");
                   },
                   {"SetDefaultDllDirectories(0x800)", kPolicy, Load("user32.dll", "0x800"), Load("msi.dll", "0x800"),
                    Load("advapi32.dll", "0x800")},
                   "The Installer could not write the installation package into a new folder in C:\\Windows\\Temp."
                   "\n\nMaking the folder's security descriptor failed with error 126.\n\nMake sure that this folder "
                   "exists and that its disk has free space, and retry."},
        LoaderCase{"User32ThatDoesNotLoadStillLetsTheInstallerStart",
                   [] {
                       RegisterOutlook32();
                       // A run that needs no box is not held up by a missing user32: all four
                       // loads are logged and the installer starts.
                       standin::RemoveLibrary("user32.dll");
                   },
                   FullRun({"SetDefaultDllDirectories(0x800)", kPolicy}, "0x800"), ""},
        LoaderCase{"UserenvThatDoesNotLoadStartsNothing",
                   [] {
                       RegisterOutlook32();
                       // userenv's load is still logged. Building the environment then fails with
                       // error 126, and the box says that the package and its folder were removed.
                       standin::RemoveLibrary("userenv.dll");
                   },
                   FullRun({"SetDefaultDllDirectories(0x800)", kPolicy}, "0x800"),
                   "The Installer could not start Windows Installer (C:\\Windows\\system32\\msiexec.exe) for the "
                   "installation package in " +
                       kFolder +
                       ".\n\nBuilding the machine's environment failed with error 126.\n\nThe package and its "
                       "folder were removed.\n\nMake sure that Windows Installer is available on this system and "
                       "retry."}),
    [](const ::testing::TestParamInfo<LoaderCase>& info) { return std::string(info.param.name); });

// Without user32 nothing can be shown: a run that would end in a box ends
// without one, and one that launches still launches.
TEST(LoaderWithoutUser32, NoOutlookEndsWithoutABox)
{
    // No marker is registered, so this run would end in a box. With user32 gone, the output stops
    // at the msi.dll load, with neither a box line nor a started line.
    LoaderCase c = {"", [] { standin::RemoveLibrary("user32.dll"); }, {}, ""};
    EXPECT_EQ((std::vector<std::string>{"exit 0", "SetDefaultDllDirectories(0x800)", kPolicy,
                                        Load("user32.dll", "0x800"), Load("msi.dll", "0x800")}),
              RunFromTheEntry(c));
}

// Each by its full path, so that one this Windows lacks is looked for
// nowhere else and simply not loaded; the positive control loads them all.
TEST(LoaderWithoutTheLoaderUpdate, LoadsTheLibrariesThatAreThereFirst)
{
    auto loaded = [](const std::string& missing) {
        return InFreshProcess([&missing] {
            ScriptLauncherMachine();
            DriveC drive;
            drive.Mount();
            standin::AddResource("MSI", IDR_PACKAGE_X86, "package", 7);
            RegisterOutlook32();
            standin::RemoveFunction("SetDefaultDllDirectories");
            // An empty name removes nothing; that run is the positive control.
            if (!missing.empty())
                standin::RemoveLibrary(missing);
            char commandLine[] = "";
            WinMain(standin::Module(), nullptr, commandLine, SW_SHOW);
            std::string names;
            for (const std::string& name : standin::LoadedLibraries())
                names += name + " ";
            return names + "-> " + std::to_string(standin::Started().size()) + " started";
        });
    };
    const std::string first = "apphelp.dll clbcatq.dll comctl32.dll ";
    // userenv.dll appears twice: once from the fallback list, and once more among the four run
    // libraries.
    const std::string rest = "cryptsp.dll dbghelp.dll dwmapi.dll msimg32.dll mspatcha.dll ntmarta.dll oleacc.dll "
                             "profapi.dll propsys.dll riched20.dll rsaenh.dll secur32.dll setupapi.dll shlwapi.dll "
                             "sxs.dll userenv.dll uxtheme.dll version.dll winmm.dll wtsapi32.dll user32.dll msi.dll "
                             "advapi32.dll userenv.dll -> 1 started";
    EXPECT_EQ(first + "cryptbase.dll " + rest, loaded(""));
    // Removing cryptbase.dll drops only its own name. The order of the others and the single start
    // stay the same.
    EXPECT_EQ(first + rest, loaded("cryptbase.dll"));
}
