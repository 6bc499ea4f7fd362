// Every fallible call of every path, failed in turn in each of its failure
// forms; after each first fault a second on every call that runs only
// after a first fault, and after that a third: the launcher's guarantees hold in
// every case (walk_guarantees.h), on a drive that holds another program's
// folder and file where the launcher works, with a hostile environment.
#include <algorithm>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drive_c.h"
#include "fresh_process.h"
#include "launcher_fixture.h"
#include "resource.h"
#include "walk_guarantees.h"

namespace {

const std::string kPackage64 = std::string("64-bit package\0with a NUL", 25);
const std::string kPackage32 = "32-bit package";
const char kProduct64[] = QUENFOLD_EDITION_X64_PRODUCT_CODE;
const char kPolish32[] = QUENFOLD_EDITION_X86_POLISH_UPGRADE_CODE;
const size_t kMostFaults = 3;

// Another program's: a folder of the name the launcher draws first, with a
// package of its own, and a file of the package's name beside it.
const std::string kForeignPackage = "another program's package";
const std::string kForeignFile = "another program's file";

// What another program of the user may set in the launcher's environment,
// beside the user's own names.
const std::vector<std::string> kHostileEnvironment = {
    "TEMP=C:\\Hostile",
    "TMP=C:\\Hostile",
    "PATH=C:\\Hostile;C:\\Windows\\system32",
    "windir=C:\\Hostile",
    "SystemRoot=C:\\Hostile",
    "SystemDrive=Z:",
    "COR_ENABLE_PROFILING=1",
    "COR_PROFILER={11111111-2222-3333-4444-555555555555}",
    "__COMPAT_LAYER=RunAsInvoker",
    "PSModulePath=C:\\Hostile",
    "USERNAME=Lucja",
    "USERDOMAIN=BRELLIX-PC",
    "USERPROFILE=C:\\Users\\Lucja",
    "HOMEDRIVE=C:",
    "HOMEPATH=\\Users\\Lucja",
    "APPDATA=C:\\Users\\Lucja\\AppData\\Roaming",
    "LOCALAPPDATA=C:\\Users\\Lucja\\AppData\\Local",
};
// The machine's variables, as the stand-in's CreateEnvironmentBlock gives
// them; the launcher drops SYSTEM's USERNAME, which names no user.
const std::vector<std::string> kMachineEnvironment = {"ComSpec=%SystemRoot%\\system32\\cmd.exe",
                                                      "Path=%SystemRoot%\\system32;%SystemRoot%",
                                                      "SystemDrive=%SystemDrive%",
                                                      "SystemRoot=%SystemRoot%",
                                                      "TEMP=%SystemRoot%\\TEMP",
                                                      "TMP=%SystemRoot%\\TEMP",
                                                      "USERNAME=SYSTEM",
                                                      "windir=%SystemRoot%"};

// How far the walk reaches: a walk that stops finding calls, or cases
// after a first fault, falls below it.
struct Reach
{
    size_t calls;
    int cases[kMostFaults + 1]; // by the number of faults, from one
};

struct LauncherPath
{
    friend void PrintTo(const LauncherPath& path, std::ostream* out) { *out << path.name; }
    const char* name;
    WalkExpectation expected;
    std::function<void(const DriveC&)> script;
    Reach least;
};

void PutForeignThings(const DriveC& drive, const std::string& folder)
{
    drive.MakeFolder(folder + "\\" + kFirstFolderName);
    drive.PutFile(folder + "\\" + kFirstFolderName + "\\QuenfoldSetup.msi", kForeignPackage);
    drive.PutFile(folder + "\\QuenfoldSetup.msi", kForeignFile);
}

WalkExpectation Expected(int edition, const std::string& installedProduct = "")
{
    return {edition, installedProduct, {{32, kPackage32}, {64, kPackage64}}, kHostileEnvironment, kMachineEnvironment};
}

const std::vector<LauncherPath> kPaths = {
    {"fresh",
     Expected(32),
     [](const DriveC&) { standin::SetComponentState(marker::k32[2], INSTALLSTATE_LOCAL); },
     {75, {0, 107, 333, 1619}}},
    {"reinstall",
     Expected(64, kProduct64),
     [](const DriveC&) {
         standin::SetComponentState(marker::k64, INSTALLSTATE_LOCAL);
         standin::SetInstalledProducts({kProduct64});
     },
     {72, {0, 98, 350, 1624}}},
    {"Polish",
     Expected(32),
     [](const DriveC&) {
         standin::SetComponentState(marker::k32[0], INSTALLSTATE_SOURCE);
         standin::SetRelatedProduct(kPolish32, ERROR_SUCCESS, kProduct64);
     },
     {19, {0, 26, 225, 1540}}},
    {"no Outlook", Expected(0), [](const DriveC&) {}, {23, {0, 39, 231, 1540}}},
    {"trial",
     Expected(0),
     [](const DriveC&) { standin::SetComponentState(marker::kTrial, INSTALLSTATE_LOCAL); },
     {23, {0, 39, 231, 1540}}},
    {"SYSTEM",
     Expected(32),
     [](const DriveC& drive) {
         standin::SetComponentState(marker::k32[4], INSTALLSTATE_LOCAL);
         standin::RunAsLocalSystem(true);
         drive.MakeFolder("C:\\Windows\\SystemTemp");
         PutForeignThings(drive, "C:\\Windows\\SystemTemp");
     },
     {78, {0, 114, 333, 1619}}},
};

struct Fault
{
    Call call;
    standin::FailureForm form;
};

std::string Describe(const LauncherPath& path, const std::vector<Fault>& faults)
{
    std::string text = path.name;
    for (const Fault& fault : faults)
        text += ", " + fault.call.first + " #" + std::to_string(fault.call.second) + " " + fault.form.name;
    return text;
}

struct RunResult
{
    std::string outcome;
    std::vector<std::string> broken;
    std::vector<Call> calls;      // the fallible ones, in order
    std::vector<std::string> log; // the stand-in's, the faults' own lines left out
    std::string rest;             // the log after the last fault, one line each
};

// The whole run, from the executable's entry, in a fresh process: each
// library load and function lookup is a call of its own.
RunResult RunWithFaults(const LauncherPath& path, const std::vector<Fault>& faults)
{
    std::string answer = InFreshProcess([&path, &faults] {
        ScriptLauncherMachine();
        DriveC drive;
        drive.Mount();
        drive.MakeFolder("C:\\Hostile");
        PutForeignThings(drive, "C:\\Windows\\Temp");
        standin::AddResource("MSI", IDR_PACKAGE_X64, kPackage64.data(), kPackage64.size());
        standin::AddResource("MSI", IDR_PACKAGE_X86, kPackage32.data(), kPackage32.size());
        standin::SetLauncherEnvironment(kHostileEnvironment);
        standin::SetMachineEnvironment(kMachineEnvironment);
        path.script(drive);
        std::vector<Call> faulted;
        for (const Fault& fault : faults) {
            standin::InjectFault(fault.call.first, fault.call.second, fault.form);
            faulted.push_back(fault.call);
        }
        std::map<std::string, std::string> before = drive.Contents();
        char commandLine[] = "";
        int exitCode = WinMain(standin::Module(), nullptr, commandLine, SW_SHOW);
        std::vector<Call> calls = standin::FallibleCalls();
        std::string lines;
        for (const auto& [call, occurrence] : calls)
            lines += "call " + call + " " + std::to_string(occurrence) + "\n";
        std::string fired =
            faults.empty() ? ""
                           : faults.back().call.first + " #" + std::to_string(faults.back().call.second) + " fails";
        for (const std::string& line : standin::Log())
            lines += (!fired.empty() && line.rfind(fired, 0) == 0 ? "fired " : "log ") + line + "\n";
        RunVerdict verdict = JudgeRun(path.expected, exitCode, before, drive, faulted, calls);
        lines += "outcome " + verdict.outcome + "\n";
        for (const std::string& broken : verdict.broken)
            lines += "broken " + broken + "\n";
        return lines;
    });
    RunResult result;
    std::istringstream lines(answer);
    for (std::string kind, rest; lines >> kind && std::getline(lines, rest);) {
        if (kind == "call")
            result.calls.emplace_back(rest.substr(1, rest.rfind(' ') - 1), std::stoi(rest.substr(rest.rfind(' '))));
        else if (kind == "fired")
            result.rest.clear();
        else if (kind == "log" && rest.find(" fails: ") == std::string::npos) {
            result.log.push_back(rest.substr(1));
            result.rest += rest.substr(1) + "\n";
        } else if (kind == "log")
            continue;
        else if (kind == "outcome")
            result.outcome = rest.substr(1);
        else
            result.broken.push_back(kind == "broken" ? rest.substr(1) : kind + rest);
    }
    return result;
}

class FaultWalkTest : public ::testing::TestWithParam<LauncherPath>
{
protected:
    RunResult Run(const std::vector<Fault>& faults)
    {
        RunResult result = RunWithFaults(GetParam(), faults);
        ++m_cases[faults.size()];
        ++m_outcomes[result.outcome];
        if (!result.broken.empty() && ++m_failures <= 20)
            ADD_FAILURE() << Describe(GetParam(), faults) << ":\n  " << ::testing::PrintToString(result.broken);
        return result;
    }

    // One more fault, in each of its forms, on every call that this run
    // makes after its last fault and the unfaulted run does not make: what
    // runs only after a first fault. And so on, up to the most faults. Two
    // kinds of run are not walked further, since the same calls failing in
    // the same way give the same runs: one that goes on word for word as
    // one walked further already, from its last fault on, with the same
    // calls to fail (another form of the same error answer, say); and one
    // whose last fault changed nothing but its own line (a library loaded
    // first that is not there, say), where a further fault does what it
    // does without that one, as a case with one fault less.
    void WalkFurther(const std::vector<Fault>& faults, const RunResult& run, const RunResult& before)
    {
        if (faults.size() == kMostFaults || ChangedNothing(run.log, before.log))
            return;
        auto last = std::find(run.calls.begin(), run.calls.end(), faults.back().call);
        std::vector<Call> after;
        for (auto next = last; next != run.calls.end() && ++next != run.calls.end();)
            if (m_unfaulted.count(*next) == 0)
                after.push_back(*next);
        std::string rest = std::to_string(faults.size()) + "\n" + run.rest;
        for (const Call& call : after)
            rest += call.first + " " + std::to_string(call.second) + "\n";
        if (after.empty() || !m_walked.insert(rest).second)
            return;
        for (const Call& call : after)
            for (const standin::FailureForm& form : standin::FailureForms().at(call.first)) {
                std::vector<Fault> more = faults;
                more.push_back({call, form});
                WalkFurther(more, Run(more), run);
            }
    }

    // Whether a run's log, its fault's own line left out, is the log of the
    // run without that fault, but for the failed call's own line.
    static bool ChangedNothing(const std::vector<std::string>& log, const std::vector<std::string>& before)
    {
        if (log == before)
            return true;
        auto differ = std::mismatch(log.begin(), log.end(), before.begin(), before.end());
        return differ.second != before.end() && std::equal(differ.first, log.end(), differ.second + 1, before.end());
    }

    std::set<Call> m_unfaulted;
    std::set<std::string> m_walked; // the rests of the runs walked further
    std::map<size_t, int> m_cases;  // by the number of faults
    std::map<std::string, int> m_outcomes;
    int m_failures = 0;
};

} // namespace

TEST_P(FaultWalkTest, EveryFailingCallKeepsTheGuarantees)
{
    const LauncherPath& path = GetParam();
    RunResult unfaulted = Run({});
    std::vector<Call> clean = unfaulted.calls;
    m_unfaulted = std::set<Call>(clean.begin(), clean.end());
    for (const Call& call : clean) {
        auto forms = standin::FailureForms().find(call.first);
        ASSERT_NE(standin::FailureForms().end(), forms) << call.first << " has no failure forms";
        for (const standin::FailureForm& form : forms->second) {
            std::vector<Fault> first = {{call, form}};
            WalkFurther(first, Run(first), unfaulted);
        }
    }
    std::cout << path.name << ": " << clean.size() << " fallible calls; cases with one fault " << m_cases[1] << ", two "
              << m_cases[2] << ", three " << m_cases[3] << "; outcomes:";
    for (const auto& [outcome, count] : m_outcomes)
        std::cout << " " << outcome << " " << count << ";";
    std::cout << " " << m_failures << " broke a guarantee\n";
    EXPECT_EQ(0, m_failures);
    EXPECT_GE(clean.size(), path.least.calls);
    for (size_t faults = 1; faults <= kMostFaults; ++faults)
        EXPECT_GE(m_cases[faults], path.least.cases[faults]) << "cases with " << faults << " faults";
}

INSTANTIATE_TEST_SUITE_P(Paths, FaultWalkTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<LauncherPath>& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });
