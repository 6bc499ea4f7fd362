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

// A removal may report success and still leave the thing, when the file
// system refuses it as the last handle closes: what is still there was
// not removed.
bool Gone(BOOL removed, const char* path)
{
    return removed && GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
}

} // namespace

CStringA RemoveDeployment(const char* packagePath, const char* folder)
{
    CStringA notes;
    if (packagePath != nullptr && !Gone(DeleteFileA(packagePath), packagePath))
        LeaveForRestart(kThePackage, packagePath, notes);
    if (!Gone(RemoveDirectoryA(folder), folder))
        LeaveForRestart(kTheFolder, folder, notes);
    return notes;
}
