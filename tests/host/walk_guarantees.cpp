/*
 * Judges one run of the fault walk from what standin recorded. JudgeRun compares the drive before
 * and after, checks each made folder's descriptor, what was scheduled for removal, the boxes,
 * misuses and handles left open against the releases that were refused, and then restarts. The
 * drive after the restart, together with the counts of installers started and boxes asked for,
 * decides the outcome: "launched" goes on to CheckLaunch, "box" and "no box" to CheckLeftBehind,
 * and anything else is "broken". Every fault is written to the verdict's broken list, not thrown.
 */
#include "walk_guarantees.h"

#include <algorithm>
#include <ctype.h>
#include <set>

#include "resource.h"
#include "stand_in.h"

namespace {

// Path to content, as DriveC::Contents gives it; a folder's content is kFolderEntry.
typedef std::map<std::string, std::string> Contents;

const char kMsiexec[] = "C:\\Windows\\system32\\msiexec.exe";
const char kWindows[] = "C:\\Windows";
// The descriptor text every folder the run makes must carry, compared as a string.
const char kAdminOnly[] = "O:BAG:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
// Appended to the installer's command line exactly when the run is a reinstallation.
const char kReinstall[] = " REINSTALL=ALL REINSTALLMODE=vomus";
// Releases whose failure leaves one object held, which the open-handle count allows for.
const std::set<std::string> kReleases = {"CloseHandle", "LocalFree", "DestroyEnvironmentBlock"};
// Upper case, because names are compared through Upper: Windows environment names ignore case.
const std::set<std::string> kUserVariables = {"USERNAME", "USERDOMAIN", "USERPROFILE", "HOMEDRIVE",
                                              "HOMEPATH", "APPDATA",    "LOCALAPPDATA"};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string Upper(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    return text;
}

// Counts the faults that name one of names and whose exact Call also appears in calls, so a fault
// set on a call the run never made counts for nothing.
int Fired(const std::vector<Call>& faulted, const std::vector<Call>& calls, const std::set<std::string>& names)
{
    int fired = 0;
    for (const Call& fault : faulted)
        fired += names.count(fault.first) != 0 && std::count(calls.begin(), calls.end(), fault) != 0 ? 1 : 0;
    return fired;
}

// Without user32's MessageBoxA no box can be asked for.
bool CanShowABox()
{
    // The library must be loaded exactly once and the function found; either failure excuses a run
    // that asked for no box.
    std::vector<std::string> loaded = standin::LoadedLibraries();
    std::vector<std::string> notFound = standin::FunctionsNotFound();
    return std::count(loaded.begin(), loaded.end(), "user32.dll") == 1 &&
           std::count(notFound.begin(), notFound.end(), "MessageBoxA") == 0;
}

// What the run added to the drive: whatever was there before must be as
// it was.
Contents Added(const Contents& before, Contents now, const char* when, std::vector<std::string>& broken)
{
    for (const auto& [path, content] : before) {
        auto found = now.find(path);
        if (found == now.end() || found->second != content)
            broken.push_back(std::string("changed what was there, ") + when + ": " + path);
        else
            now.erase(found);
    }
    return now;
}

// The installer's block, entry by entry: the machine's variables expanded
// with the Windows folder, that folder as windir and SystemRoot, the
// package's folder as TEMP and TMP, each of the launcher's variables that
// name the user (but one whose reading failed), and nothing else; each
// name once, in Windows' order.
void CheckEnvironment(const WalkExpectation& expected, const std::string& folder, bool userReadFailed,
                      std::vector<std::string>& broken)
{
    std::map<std::string, std::string> wanted;
    // Each machine entry has %SystemRoot% and %SystemDrive% replaced everywhere, and user
    // variables among them are dropped, since only the launcher's own values may supply those.
    for (std::string entry : expected.machineEnvironment) {
        for (const auto& [reference, value] :
             {std::make_pair("%SystemRoot%", kWindows), std::make_pair("%SystemDrive%", "C:")})
            for (size_t at; (at = entry.find(reference)) != std::string::npos;)
                entry.replace(at, std::string(reference).size(), value);
        std::string name = entry.substr(0, entry.find('='));
        if (kUserVariables.count(Upper(name)) == 0)
            wanted[name] = entry.substr(name.size() + 1);
    }
    // These four are set after the machine's entries, so they replace any machine value of the
    // same name.
    for (const char* name : {"SystemRoot", "windir"})
        wanted[name] = kWindows;
    for (const char* name : {"TEMP", "TMP"})
        wanted[name] = folder;
    std::map<std::string, std::string> user;
    for (const std::string& entry : expected.launcherEnvironment) {
        std::string name = entry.substr(0, entry.find('='));
        if (kUserVariables.count(Upper(name)) != 0)
            user[Upper(name)] = entry;
    }
    std::string previous;
    std::set<std::string> seen;
    for (const std::string& entry : standin::StartedEnvironment()) {
        std::string name = entry.substr(0, entry.find('='));
        std::string value = entry.substr(name.size() + 1);
        // Upper-cased names must rise strictly, so a name repeated in another case is caught as
        // out of order too.
        if (!previous.empty() && Upper(name) <= previous)
            broken.push_back("the installer's environment out of order at " + name);
        previous = Upper(name);
        seen.insert(Upper(name));
        auto machine = wanted.find(name);
        // A machine variable must match by value under its exact name; otherwise the entry must be
        // the whole of the launcher's entry for that user variable.
        bool known = machine != wanted.end() ? machine->second == value
                                             : user.count(Upper(name)) != 0 && user[Upper(name)] == entry;
        if (!known)
            broken.push_back("in the installer's environment: " + entry);
    }
    for (const auto& [name, value] : wanted)
        if (seen.count(Upper(name)) == 0)
            broken.push_back("not in the installer's environment: " + name + "=" + value);
    for (const auto& [name, entry] : user)
        if (seen.count(name) == 0 && !userReadFailed)
            broken.push_back("not in the installer's environment: " + entry);
}

void CheckLaunch(const WalkExpectation& expected, const standin::StartedProcess& msiexec, const Contents& added,
                 const std::vector<Call>& faulted, const std::vector<Call>& calls, std::vector<std::string>& broken)
{
    // The package is looked for in the folder the installer was started in.
    std::string package = msiexec.directory + "\\QuenfoldSetup.msi";
    // An error answer of Windows Installer may make either edition's
    // component count as registered.
    std::set<int> editions = {expected.edition};
    // Once a fault fired on the component lookup either edition may have been chosen, so both are
    // accepted.
    if (Fired(faulted, calls, {"MsiLocateComponentA"}) != 0)
        editions = {32, 64};
    int launched = 0;
    for (int bits : editions)
        if (added == Contents{{msiexec.directory, kFolderEntry}, {package, expected.packages.at(bits)}})
            launched = bits;
    if (launched == 0 || msiexec.application != kMsiexec) {
        broken.push_back("installer started without exactly the whole package of its edition in a new folder");
        // The remaining checks depend on the edition found, so they are skipped when none was.
        return;
    }
    // The edition's product installed makes it a reinstallation, unless the
    // search for it got an error answer, or none.
    std::vector<std::string> notFound = standin::FunctionsNotFound();
    bool installed = expected.installedProduct ==
                     (launched == 64 ? QUENFOLD_EDITION_X64_PRODUCT_CODE : QUENFOLD_EDITION_X86_PRODUCT_CODE);
    // A reinstallation is wanted only when the edition's product is installed and the product
    // search neither got a fired fault nor was missing.
    bool reinstall = installed && Fired(faulted, calls, {"MsiEnumProductsA"}) == 0 &&
                     std::count(notFound.begin(), notFound.end(), "MsiEnumProductsA") == 0;
    std::string command = "\"" + std::string(kMsiexec) + "\" /i \"" + package + "\"" + (reinstall ? kReinstall : "");
    if (msiexec.commandLine != command)
        broken.push_back("installer started as " + msiexec.commandLine + ", not " + command);
    CheckEnvironment(expected, msiexec.directory, Fired(faulted, calls, {"GetEnvironmentVariableW"}) != 0, broken);
}

// What a run that started no installer leaves after the restart: nothing
// it made, unless the box names it for the user to remove; and what the
// box says Windows removes at the restart is gone then.
void CheckLeftBehind(const Contents& added, const Contents& afterRestart, const std::vector<std::string>& pending,
                     const std::string* box, std::vector<std::string>& broken)
{
    for (const auto& [path, content] : added) {
        long scheduled = std::count(pending.begin(), pending.end(), path);
        bool gone = afterRestart.count(path) == 0;
        if (scheduled > 1)
            broken.push_back("scheduled more than once: " + path);
        if (box == nullptr) {
            if (!gone)
                broken.push_back("left behind without a box to name it: " + path);
            continue;
        }
        std::string note = path + " could not be removed; " +
                           (gone ? "Windows will remove it when the computer restarts." : "please remove it yourself.");
        if (!Contains(*box, note))
            broken.push_back(path + (gone ? " went at the restart" : " stays after the restart") +
                             ", the box does not say: " + note);
    }
}

} // namespace

RunVerdict JudgeRun(const WalkExpectation& expected, int exitCode, const Contents& before, const DriveC& drive,
                    const std::vector<Call>& faulted, const std::vector<Call>& calls)
{
    RunVerdict verdict;
    std::vector<std::string>& broken = verdict.broken;
    // The launcher reports every failure through a box, so any exit code but 0 is a fault.
    if (exitCode != 0)
        broken.push_back("exit code " + std::to_string(exitCode));
    Contents added = Added(before, drive.Contents(), "by the run", broken);
    std::vector<standin::MadeFolder> made = standin::MadeFolders();
    for (const standin::MadeFolder& folder : made)
        if (folder.descriptor != kAdminOnly)
            broken.push_back("made without the admin-only descriptor: " + folder.path + " (" + folder.descriptor + ")");
    // Only what this run made may be scheduled: a thing it removed but
    // could not see gone may be among it.
    std::vector<std::string> pending = standin::PendingDeletions();
    // A scheduled path must be new to this run and be a made folder or lie under one; the added
    // backslash keeps a sibling folder sharing its prefix from matching.
    for (const std::string& path : pending)
        if (before.count(path) != 0 ||
            std::none_of(made.begin(), made.end(), [&path](const standin::MadeFolder& folder) {
                return path == folder.path || path.rfind(folder.path + "\\", 0) == 0;
            }))
            broken.push_back("scheduled for removal, not this run's: " + path);
    std::vector<standin::ShownBox> boxes = standin::Boxes();
    for (const standin::ShownBox& box : boxes)
        if (box.text.empty() || box.caption.empty())
            broken.push_back("a box without text or caption");
    // Counted from the calls, not from the boxes: a failed MessageBoxA was asked for but showed
    // nothing.
    long asked =
        std::count_if(calls.begin(), calls.end(), [](const Call& call) { return call.first == "MessageBoxA"; });
    std::vector<standin::StartedProcess> started = standin::Started();
    for (const std::string& misuse : standin::Misuses())
        broken.push_back(misuse);
    // A release that failed leaves its object held, and only that.
    int refused = Fired(faulted, calls, kReleases);
    // Each refused release may leave one handle open; any other count means a handle leaked or was
    // released twice.
    if (standin::OpenHandleCount() != refused)
        broken.push_back(std::to_string(standin::OpenHandleCount()) + " handles left open, " + std::to_string(refused) +
                         " releases refused");

    // Everything the verdict needs from before the restart has been read; after it the
    // pre-existing contents are compared again.
    standin::Restart();
    Contents afterRestart = Added(before, drive.Contents(), "at the restart", broken);
    // One installer and no box: nothing may be scheduled, since the installer still needs the
    // package.
    if (started.size() == 1 && asked == 0) {
        verdict.outcome = "launched";
        if (!pending.empty())
            broken.push_back("scheduled for removal beside a started installer");
        CheckLaunch(expected, started[0], added, faulted, calls, broken);
    } else if (started.empty() && asked == 1) {
        // A MessageBoxA that failed showed nothing: what it would have said
        // holds for no one.
        verdict.outcome = boxes.empty() ? "no box" : "box";
        CheckLeftBehind(added, afterRestart, pending, boxes.empty() ? nullptr : &boxes[0].text, broken);
    } else if (started.empty() && asked == 0 && !CanShowABox()) {
        verdict.outcome = "no box";
        CheckLeftBehind(added, afterRestart, pending, nullptr, broken);
    } else {
        // Any other mix, such as an installer beside a box, or two boxes.
        verdict.outcome = "broken";
        broken.push_back(std::to_string(started.size()) + " installers started, " + std::to_string(asked) +
                         " boxes asked for");
    }
    // A refused release is named in the outcome, so such runs are told apart from those where
    // every release succeeded.
    if (refused != 0)
        verdict.outcome += ", a release refused";
    return verdict;
}
