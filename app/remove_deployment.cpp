#include "remove_deployment.h"

#include "launcher_messages.h"
#include "platform.h"

namespace {

// The launcher runs elevated, so it may ask Windows to delete the file or
// the (by then empty) folder before anything else runs at the next start.
void LeaveForRestart(const char* what, const char* path, CStringA& notes)
{
    CStringA note;
    note.Format(MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? kRemovedAtRestart : kNotRemoved, what, path);
    if (!notes.IsEmpty())
        notes += "\n";
    notes += note;
}

} // namespace

CStringA RemoveDeployment(const char* packagePath, const char* folder)
{
    CStringA notes;
    if (packagePath != nullptr && !DeleteFileA(packagePath))
        LeaveForRestart(kThePackage, packagePath, notes);
    if (!RemoveDirectoryA(folder))
        LeaveForRestart(kTheFolder, folder, notes);
    return notes;
}
