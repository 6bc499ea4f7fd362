#include "installer_environment.h"

#include "afx_heap.h"

namespace {

const UINT kFolderRoom = 1024;

// Where a custom action may keep the user's own settings. None of them is
// ever used to find code.
const WCHAR* const kUserVariables[] = {
    AFX_WIDE("USERNAME"), AFX_WIDE("USERDOMAIN"), AFX_WIDE("USERPROFILE"),  AFX_WIDE("HOMEDRIVE"),
    AFX_WIDE("HOMEPATH"), AFX_WIDE("APPDATA"),    AFX_WIDE("LOCALAPPDATA"),
};

bool NamesTheUser(const WCHAR* entry)
{
    int nameLength = 0;
    while (entry[nameLength] != 0 && entry[nameLength] != '=')
        ++nameLength;
    for (const WCHAR* name : kUserVariables)
        if (Q7CompareVariableNames(entry, nameLength, name, Q7WideLength(name)) == 0)
            return true;
    return false;
}

// The machine's variables, as Windows gives them to a process of no user:
// the block's maker takes SystemRoot and SystemDrive from the calling
// process, and expands the machine's values with them, so the launcher's
// own are set from the kernel's answer first.
bool AddMachineVariables(const WCHAR* windows, Q7EnvironmentBlock& block, Q7StepFailure& failure)
{
    const WCHAR drive[] = {windows[0], windows[1], 0};
    if (windows[1] != ':')
        return failure.Fail("Reading the Windows folder's drive", ERROR_BAD_PATHNAME);
    if (!SetEnvironmentVariableW(AFX_WIDE("SystemRoot"), windows) ||
        !SetEnvironmentVariableW(AFX_WIDE("SystemDrive"), drive))
        return failure.Fail("Setting SystemRoot and SystemDrive", GetLastError());
    LPVOID machine = nullptr;
    if (!CreateEnvironmentBlock(&machine, nullptr, FALSE))
        return failure.Fail("Building the machine's environment", GetLastError());
    for (const WCHAR* entry = static_cast<const WCHAR*>(machine); *entry != 0; entry += Q7WideLength(entry) + 1)
        if (!NamesTheUser(entry))
            block.SetEntry(entry);
    DestroyEnvironmentBlock(machine);
    return true;
}

void CarryOverFromLauncher(const WCHAR* name, Q7EnvironmentBlock& block)
{
    DWORD room = GetEnvironmentVariableW(name, nullptr, 0);
    if (room == 0)
        return;
    WCHAR* value = static_cast<WCHAR*>(AfxAllocate(sizeof(WCHAR) * room));
    if (GetEnvironmentVariableW(name, value, room) + 1 == room)
        block.Set(name, value);
    AfxFree(value);
}

} // namespace

bool Q7BuildInstallerEnvironment(LPCSTR packageFolder, Q7EnvironmentBlock& block, Q7StepFailure& failure)
{
    WCHAR windows[kFolderRoom];
    UINT length = GetSystemWindowsDirectoryW(windows, kFolderRoom);
    if (length == 0)
        return failure.Fail("Reading the Windows folder", GetLastError());
    if (length >= kFolderRoom)
        return failure.Fail("Reading the Windows folder", ERROR_FILENAME_EXCED_RANGE);
    WCHAR folder[kFolderRoom];
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, packageFolder, -1, folder, kFolderRoom) == 0)
        return failure.Fail("Reading the package folder's name", GetLastError());
    if (!AddMachineVariables(windows, block, failure))
        return false;
    block.Set(AFX_WIDE("windir"), windows);
    block.Set(AFX_WIDE("SystemRoot"), windows);
    // Windows Installer extracts the package's custom actions there and
    // runs them from there: only administrators can change that folder.
    block.Set(AFX_WIDE("TEMP"), folder);
    block.Set(AFX_WIDE("TMP"), folder);
    for (const WCHAR* name : kUserVariables)
        CarryOverFromLauncher(name, block);
    return true;
}
