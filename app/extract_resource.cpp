/*
 * Copies an embedded resource into a file that must not exist yet. The outcome tells the caller
 * whether a file was left behind: none, an incomplete one, or a complete one. Each failure records
 * its step and error code in failure.
 */
#include "extract_resource.h"

#include "afxwin.h"
#include "q7_file_write.h"

ExtractOutcome ExtractResourceToFile(LPCSTR filePath, UINT resourceId, LPCSTR resourceType, Q7StepFailure& failure)
{
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), resourceType);
    if (found == nullptr) {
        failure.Fail("Finding the package in the launcher", GetLastError());
        return ExtractNothingCreated;
    }
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) {
        failure.Fail("Loading the package from the launcher", GetLastError());
        return ExtractNothingCreated;
    }
    DWORD size = SizeofResource(module, found);
    LPCVOID bytes = LockResource(loaded);
    // An empty package must never reach the installer.
    if (bytes == nullptr || size == 0) {
        failure.Fail("Reading the package from the launcher", ERROR_INVALID_DATA);
        return ExtractNothingCreated;
    }

    // A new file: whatever stood there before is never written to.
    Q7FileWrite package(filePath, FILE_SHARE_READ, CREATE_NEW);
    if (!package.IsOpen()) {
        failure.Fail("Creating the package file", GetLastError(), filePath);
        return ExtractNothingCreated;
    }
    // The file now exists, so a failed write reports it as incomplete for the caller to remove.
    if (!package.Write(bytes, size)) {
        failure.Fail("Writing the package file", GetLastError());
        return ExtractFileIncomplete;
    }
    return ExtractWritten;
}
