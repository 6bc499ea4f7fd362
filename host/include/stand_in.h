// The script and the call log of the host stand-in, for tests.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "win32_stand_in.h"

namespace standin {

// The module handle that tests pass to AfxWinMain; logged as "module".
HINSTANCE Module();

// Back to a machine with nothing registered, no resources, an empty log.
void Reset();

// Every call made since the last Reset or ClearLog, one line each.
const std::vector<std::string>& Log();
void ClearLog();

// kernel32
void SetModuleFileName(const std::string& path);
// Drive C: is this native folder: a path "C:\a\b" is the file <root>/a/b.
// Until one is set, drive C: holds nothing and nothing can be made there.
void SetDriveC(const std::string& nativeRoot);
// Where a Windows path lies under a native folder serving as drive C:
// (any other path only has its separators turned).
std::string NativePath(const std::string& nativeRoot, const std::string& windowsPath);
// What GetSystemWindowsDirectoryA answers ("C:\Windows" unless set; empty:
// the call fails). GetSystemWindowsDirectoryW answers the same folder
// unless SetWideWindowsDirectory names another (in UTF-8), as for a folder
// named outside the ANSI code page.
void SetWindowsDirectory(const std::string& directory);
void SetWideWindowsDirectory(const std::string& utf8Directory);
// What GetSystemDirectoryA answers ("C:\Windows\system32" unless set);
// GetSystemDirectoryW answers the same folder unless SetWideSystemDirectory
// names another (in UTF-8), which is then the folder the libraries are in.
void SetSystemDirectory(const std::string& directory);
void SetWideSystemDirectory(const std::string& utf8Directory);
// Every CreateDirectoryA fails with this error (0: as the file system says).
void RefuseDirectories(DWORD error);
// The folders CreateDirectoryA made, each with the text of the security
// descriptor it was given (empty: none).
struct MadeFolder
{
    std::string path;
    std::string descriptor;
};
std::vector<MadeFolder> MadeFolders();
void AddResource(const std::string& type, unsigned id, const void* data, size_t size);
void RemoveResource(const std::string& type, unsigned id);
void AddString(unsigned id, const std::string& text);
// Calls given an input Windows documents nothing for (a null resource to
// LoadResource or SizeofResource), since the last Reset.
std::vector<std::string> Misuses();
void FailWrites(bool fail);
// Each write stores at most `bytes` and still reports success, as a full
// disk may under Wine.
void LimitWrites(size_t bytes);
void SetCreateProcessResult(bool started);
// The programs started, as CreateProcessA was given them.
struct StartedProcess
{
    std::string application;
    std::string commandLine;
    std::string directory;
};
std::vector<StartedProcess> Started();
// What MoveFileExA scheduled for deletion at the next restart, in order.
std::vector<std::string> PendingDeletions();
// The next start of Windows: each scheduled deletion in the order given,
// a file at once, a folder only when it is empty by then (as MoveFileEx
// documents); then nothing is pending.
void Restart();
// The launcher's own environment as it got it, "name=value" in UTF-8.
void SetLauncherEnvironment(const std::vector<std::string>& entries);
// The environment the last started process was given, "name=value" in
// UTF-8 in the block's order; empty when it was given none of its own.
std::vector<std::string> StartedEnvironment();
int OpenFileCount();
// Files, tokens, processes, threads, environment blocks and security
// descriptors still held.
int OpenHandleCount();

// Heap figures since the last Reset; blocks above the limit fail.
struct HeapFigures
{
    size_t largestBlock;
    size_t currentBytes;
    size_t peakBytes;
    size_t allocations;
};
HeapFigures Heap();
void SetHeapBlockLimit(size_t bytes);

// The loader: a library of the system directory loads by its full path
// there (user32, msi, advapi32 and userenv with their functions, any other
// with none the launcher asks for), and kernel32 is there already. A
// library or a function removed here is not found.
void RemoveLibrary(const std::string& fileName);
void RemoveFunction(const std::string& name);
// The libraries LoadLibraryExW gave (their file names in lower case), and
// the functions GetProcAddress was asked for and could not give, since the
// last Reset.
std::vector<std::string> LoadedLibraries();
std::vector<std::string> FunctionsNotFound();

// advapi32
// The bytes the system's random number generator gives next, in order;
// when they run out it counts on from 0x00, byte by byte.
void QueueRandomBytes(const std::vector<uint8_t>& bytes);
void FailRandom(bool fail);
void FailSecurityDescriptors(bool fail);
void RunAsLocalSystem(bool system);

// userenv
// The machine's variables that CreateEnvironmentBlock gives for no user,
// "name=value" in UTF-8. As userenv does, it expands %SystemRoot% and
// %SystemDrive% in them with the calling process's own variables. Unless
// set, a Windows machine's usual few.
void SetMachineEnvironment(const std::vector<std::string>& entries);
void FailEnvironmentBlocks(bool fail);

// user32: the message boxes shown (a MessageBoxA that failed showed none).
struct ShownBox
{
    std::string text;
    std::string caption;
};
std::vector<ShownBox> Boxes();

// msi
void SetComponentState(const std::string& componentCode, INSTALLSTATE state);
void SetInstalledProducts(const std::vector<std::string>& productCodes);
void FailProductEnumerationAt(DWORD index, UINT status);
void SetRelatedProduct(const std::string& upgradeCode, UINT status, const std::string& productCode);

// The fault injector: any call below can be made to fail, by its name (as
// the log writes it) and its occurrence since the last Reset, in each
// failure form Windows documents for it. A failed release (CloseHandle,
// LocalFree, DestroyEnvironmentBlock) keeps the object: it is still held.
struct FailureForm
{
    const char* name;
    DWORD error;           // the last error, or the status an msi call answers
    bool partial = false;  // reported as done: a write of fewer bytes, a removal that leaves the thing
    bool setsError = true; // false: the last error stays as it was, where Windows documents none
};
const std::map<std::string, std::vector<FailureForm>>& FailureForms();
void InjectFault(const std::string& call, int occurrence, const FailureForm& form);
// The fallible calls made since the last Reset, each with its occurrence,
// in order.
std::vector<std::pair<std::string, int>> FallibleCalls();

} // namespace standin
