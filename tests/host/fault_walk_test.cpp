// Every fallible call of every path, failed in turn in each of its failure
// forms, and for the clean-up calls a second fault after each first one:
// the launcher's guarantees hold in every case.
#include <algorithm>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <sstream>

#include "drive_c.h"
#include "fresh_process.h"
#include "launcher_fixture.h"
#include "resource.h"

namespace {

const std::string kPackage64 = std::string("64-bit package\0with a NUL", 25);
const std::string kPackage32 = "32-bit package";
const char kProduct64[] = QUENFOLD_EDITION_X64_PRODUCT_CODE;
const char kPolish32[] = QUENFOLD_EDITION_X86_POLISH_UPGRADE_CODE;
const char kMsiexec[] = "C:\\Windows\\system32\\msiexec.exe";
const std::set<std::string> kCleanUpCalls = {"DeleteFileA", "RemoveDirectoryA", "MoveFileExA"};

struct LauncherPath
{
    const char* name;
    std::function<void(const DriveC&)> script;
};

const std::vector<LauncherPath> kPaths = {
    {"fresh", [](const DriveC&) { standin::SetComponentState(marker::k32[2], INSTALLSTATE_LOCAL); }},
    {
        "reinstall",
        [](const DriveC&) {
            standin::SetComponentState(marker::k64, INSTALLSTATE_LOCAL);
            standin::SetInstalledProducts({kProduct64});
        },
    },
    {
        "Polish",
        [](const DriveC&) {
            standin::SetComponentState(marker::k32[0], INSTALLSTATE_SOURCE);
            standin::SetRelatedProduct(kPolish32, ERROR_SUCCESS, kProduct64);
        },
    },
    {"no Outlook", [](const DriveC&) {}},
    {"trial", [](const DriveC&) { standin::SetComponentState(marker::kTrial, INSTALLSTATE_LOCAL); }},
    {
        "SYSTEM",
        [](const DriveC& drive) {
            standin::SetComponentState(marker::k32[4], INSTALLSTATE_LOCAL);
            standin::RunAsLocalSystem(true);
            drive.MakeFolder("C:\\Windows\\SystemTemp");
        },
    },
};

struct Fault
{
    std::string call;
    int occurrence;
    standin::FailureForm form;
};

std::string Describe(const LauncherPath& path, const std::vector<Fault>& faults)
{
    std::string text = path.name;
    for (const Fault& fault : faults)
        text += ", " + fault.call + " #" + std::to_string(fault.occurrence) + " " + fault.form.name;
    return text;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// What a run that started no installer may leave: each thing it created
// and could not remove, scheduled for removal at the restart or not, and
// named in the box either way.
void CheckLeftBehind(const std::map<std::string, std::string>& added, const std::string& box,
                     std::vector<std::string>& broken)
{
    std::vector<std::string> pending = standin::PendingDeletions();
    for (const auto& [path, content] : added) {
        bool scheduled = std::count(pending.begin(), pending.end(), path) == 1;
        std::string note =
            path + " could not be removed; " +
            (scheduled ? "Windows will remove it when the computer restarts." : "please remove it yourself.");
        if (!Contains(box, note))
            broken.push_back(path + " left behind, the box does not say: " + note);
    }
    for (const std::string& path : pending)
        if (added.count(path) == 0)
            broken.push_back("scheduled for removal, not left by this run: " + path);
}

// Without user32's MessageBoxA nothing can be shown.
bool CanShowABox()
{
    std::vector<std::string> loaded = standin::LoadedLibraries();
    std::vector<std::string> notFound = standin::FunctionsNotFound();
    return std::count(loaded.begin(), loaded.end(), "user32.dll") == 1 &&
           std::count(notFound.begin(), notFound.end(), "MessageBoxA") == 0;
}

// The guarantees, as one run shows them; what breaks them, one a line.
std::vector<std::string> Broken(int exitCode, const std::map<std::string, std::string>& before,
                                std::map<std::string, std::string> after)
{
    std::vector<std::string> broken;
    if (exitCode != 0)
        broken.push_back("exit code " + std::to_string(exitCode));
    for (const auto& [path, content] : before) {
        auto found = after.find(path);
        if (found == after.end() || found->second != content)
            broken.push_back("changed what was there: " + path);
        else
            after.erase(found);
    }
    std::vector<standin::ShownBox> boxes = standin::Boxes();
    for (const standin::ShownBox& box : boxes)
        if (box.text.empty() || box.caption.empty())
            broken.push_back("a box without text or caption");
    std::vector<standin::StartedProcess> started = standin::Started();
    if (started.size() == 1) {
        const standin::StartedProcess& msiexec = started[0];
        std::string packagePath = msiexec.directory + "\\QuenfoldSetup.msi";
        // An error answer of Windows Installer may well choose the other
        // edition: either package, but whole.
        std::map<std::string, std::string> whole32 = {{msiexec.directory, kFolderEntry}, {packagePath, kPackage32}};
        std::map<std::string, std::string> whole64 = {{msiexec.directory, kFolderEntry}, {packagePath, kPackage64}};
        if ((after != whole32 && after != whole64) || msiexec.application != kMsiexec ||
            !Contains(msiexec.commandLine, "/i \"" + packagePath + "\""))
            broken.push_back("installer started without exactly the whole package in a new folder of its own");
        if (!boxes.empty())
            broken.push_back("a box beside a started installer");
    } else if (started.empty() && boxes.size() == 1) {
        CheckLeftBehind(after, boxes[0].text, broken);
    } else if (started.empty() && boxes.empty() && !CanShowABox()) {
        if (!after.empty())
            broken.push_back("left things behind without a box to name them");
    } else {
        broken.push_back(std::to_string(started.size()) + " installers started, " + std::to_string(boxes.size()) +
                         " boxes");
    }
    for (const std::string& misuse : standin::Misuses())
        broken.push_back(misuse);
    if (standin::OpenHandleCount() != 0)
        broken.push_back(std::to_string(standin::OpenHandleCount()) + " handles left open");
    return broken;
}

struct RunResult
{
    std::vector<std::string> broken;
    std::vector<std::pair<std::string, int>> calls; // the fallible ones, in order
};

// The whole run, from the executable's entry, in a fresh process: each
// library load and function lookup is a call of its own.
RunResult RunWithFaults(const LauncherPath& path, const std::vector<Fault>& faults)
{
    std::string answer = InFreshProcess([&path, &faults] {
        ScriptLauncherMachine();
        DriveC drive;
        drive.Mount();
        standin::AddResource("MSI", IDR_PACKAGE_X64, kPackage64.data(), kPackage64.size());
        standin::AddResource("MSI", IDR_PACKAGE_X86, kPackage32.data(), kPackage32.size());
        path.script(drive);
        for (const Fault& fault : faults)
            standin::InjectFault(fault.call, fault.occurrence, fault.form);
        std::map<std::string, std::string> before = drive.Contents();
        char commandLine[] = "";
        int exitCode = WinMain(standin::Module(), nullptr, commandLine, SW_SHOW);
        std::string lines;
        for (const std::string& broken : Broken(exitCode, before, drive.Contents()))
            lines += "broken " + broken + "\n";
        for (const auto& [call, occurrence] : standin::FallibleCalls())
            lines += "call " + call + " " + std::to_string(occurrence) + "\n";
        return lines;
    });
    RunResult result;
    std::istringstream lines(answer);
    for (std::string kind, rest; lines >> kind && std::getline(lines, rest);) {
        if (kind == "call")
            result.calls.emplace_back(rest.substr(1, rest.rfind(' ') - 1), std::stoi(rest.substr(rest.rfind(' '))));
        else
            result.broken.push_back(kind == "broken" ? rest.substr(1) : kind + rest);
    }
    return result;
}

class FaultWalkTest : public ::testing::Test
{
protected:
    void Expect(const LauncherPath& path, const std::vector<Fault>& faults, std::vector<std::string> broken)
    {
        ++m_cases;
        if (!broken.empty() && ++m_failures <= 20)
            ADD_FAILURE() << Describe(path, faults) << ":\n  " << ::testing::PrintToString(broken);
    }

    // After the faults so far, one more on each clean-up call made after
    // the last of them: a second fault after each first one, and after a
    // failed removal a third on its scheduling for the restart.
    void WalkCleanUpFaults(const LauncherPath& path, const std::vector<Fault>& faults,
                           const std::vector<std::pair<std::string, int>>& calls)
    {
        const Fault& last = faults.back();
        auto at = std::find(calls.begin(), calls.end(), std::make_pair(last.call, last.occurrence));
        for (auto next = at + 1; at != calls.end() && next != calls.end(); ++next) {
            if (kCleanUpCalls.count(next->first) == 0 || (faults.size() == 2 && next->first != "MoveFileExA"))
                continue;
            for (const standin::FailureForm& form : standin::FailureForms().at(next->first)) {
                std::vector<Fault> more = faults;
                more.push_back({next->first, next->second, form});
                RunResult result = RunWithFaults(path, more);
                Expect(path, more, result.broken);
                ++m_byFaults[more.size()];
                if (more.size() < kMostFaults)
                    WalkCleanUpFaults(path, more, result.calls);
            }
        }
    }

    static const size_t kMostFaults = 3;
    int m_cases = 0;
    std::map<size_t, int> m_byFaults; // cases by their number of faults
    int m_failures = 0;
};

} // namespace

TEST_F(FaultWalkTest, EveryFailingCallOnEveryPathKeepsTheGuarantees)
{
    for (const LauncherPath& path : kPaths) {
        RunResult clean = RunWithFaults(path, {});
        Expect(path, {}, clean.broken);
        const std::vector<std::pair<std::string, int>>& calls = clean.calls;
        m_byFaults.clear();
        for (const auto& [call, occurrence] : calls) {
            auto forms = standin::FailureForms().find(call);
            ASSERT_NE(standin::FailureForms().end(), forms) << call << " has no failure forms";
            for (const standin::FailureForm& form : forms->second) {
                std::vector<Fault> first = {{call, occurrence, form}};
                RunResult faulted = RunWithFaults(path, first);
                Expect(path, first, faulted.broken);
                ++m_byFaults[1];
                WalkCleanUpFaults(path, first, faulted.calls);
            }
        }
        std::cout << path.name << ": " << calls.size() << " fallible calls; cases with one fault " << m_byFaults[1]
                  << ", two " << m_byFaults[2] << ", three " << m_byFaults[3] << "\n";
    }
    std::cout << m_cases << " cases in all, " << m_failures << " broke a guarantee\n";
    EXPECT_EQ(0, m_failures);
}
