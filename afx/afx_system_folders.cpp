#include "afx_system_folders.h"

#include "platform.h"

namespace {

typedef UINT(WINAPI FolderQuery)(LPSTR, UINT);

// Asks again with more room for as long as the answer does not fit.
CStringA QueryFolder(FolderQuery* query)
{
    CStringA folder;
    for (UINT room = 260;; room *= 2) {
        UINT length = query(folder.GetBuffer(static_cast<int>(room)), room);
        if (length < room) {
            folder.ReleaseBuffer(static_cast<int>(length));
            return folder;
        }
    }
}

} // namespace

CStringA AfxSystemDirectory()
{
    return QueryFolder(GetSystemDirectoryA);
}

CStringA AfxSystemWindowsDirectory()
{
    return QueryFolder(GetSystemWindowsDirectoryA);
}
