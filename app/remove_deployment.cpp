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
// system refuses it as the last handle closes. Only the answer that there
// is no such thing confirms it gone: a look that is refused (a file still
// being deleted answers "access denied") leaves it there for all we know.
bool Gone(BOOL removed, const char* path)
{
    if (!removed || GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return false;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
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
