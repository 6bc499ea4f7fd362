#include "extract_resource.h"

#include "afxwin.h"
#include "q7_file_write.h"

bool ExtractResourceToFile(LPCSTR filePath, UINT resourceId, LPCSTR resourceType)
{
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), resourceType);
    HGLOBAL loaded = LoadResource(module, found);
    DWORD size = SizeofResource(module, found);
    LPCVOID bytes = LockResource(loaded);
    // An empty package must never reach the installer.
    if (bytes == nullptr || size == 0)
        return false;

    // A new file: whatever stood there before is never written to.
    Q7FileWrite package(filePath, FILE_SHARE_READ, CREATE_NEW);
    if (!package.IsOpen())
        return false;
    if (package.Write(bytes, size))
        return true;
    // A partial package is removed before anything could run it.
    package.Close();
    DeleteFileA(filePath);
    return false;
}
