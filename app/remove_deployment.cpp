#include "remove_deployment.h"

#include "launcher_messages.h"
#include "platform.h"

namespace {

void AddNote(const char* text, const char* what, const char* path, CStringA& notes)
{
    CStringA note;
    note.Format(text, what, path);
    if (!notes.IsEmpty())
        notes += "\n";
    notes += note;
}

// The launcher runs elevated, so it may ask Windows to delete the thing
// before anything else runs at the next start. True when that is asked.
bool LeaveForRestart(const char* what, const char* path, CStringA& notes)
{
    bool scheduled = MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
    AddNote(scheduled ? kRemovedAtRestart : kNotRemoved, what, path, notes);
    return scheduled;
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
    bool packageGoes = true; // now, or at the restart before the folder
    if (packagePath != nullptr && !Gone(DeleteFileA(packagePath), packagePath))
        packageGoes = LeaveForRestart(kThePackage, packagePath, notes);
    // Windows removes a folder at the restart only if it is empty by then,
    // running the removals in the order they were asked for: with the
    // package staying for good, neither can go, and the user is told both.
    if (!packageGoes)
        AddNote(kNotRemoved, kTheFolder, folder, notes);
    else if (!Gone(RemoveDirectoryA(folder), folder))
        LeaveForRestart(kTheFolder, folder, notes);
    return notes;
}
