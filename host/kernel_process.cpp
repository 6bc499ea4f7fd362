// Process-wide answers: last error, error mode, module name, the system's
// folders, and the start of another program.
#include <string.h>

#include <algorithm>

#include "stand_in_state.h"

namespace standin {

// GetModuleFileNameA returns this name for any module handle; the handle only changes the logged
// word.
void SetModuleFileName(const std::string& path)
{
    TheMachine().moduleFileName = path;
}

void SetWindowsDirectory(const std::string& directory)
{
    TheMachine().windowsDirectory = directory;
}

// Once set, the wide form wins over widening the narrow one, so GetSystemWindowsDirectoryW can
// answer with characters that ISO 8859-1 cannot hold.
void SetWideWindowsDirectory(const std::string& utf8Directory)
{
    TheMachine().wideWindowsDirectorySet = true;
    TheMachine().wideWindowsDirectory = Utf16(utf8Directory);
}

void SetSystemDirectory(const std::string& directory)
{
    TheMachine().systemDirectory = directory;
}

void SetWideSystemDirectory(const std::string& utf8Directory)
{
    TheMachine().wideSystemDirectorySet = true;
    TheMachine().wideSystemDirectory = Utf16(utf8Directory);
}

// With no wide folder set, each byte of the narrow one is widened as ISO 8859-1.
std::u16string WideSystemDirectory()
{
    const Machine& machine = TheMachine();
    return machine.wideSystemDirectorySet ? machine.wideSystemDirectory : Latin1(machine.systemDirectory);
}

// Decides only what CreateProcessA reports; no program is run either way.
void SetCreateProcessResult(bool started)
{
    TheMachine().createProcessSucceeds = started;
}

// Sums handles, environment blocks and security descriptors, so a leak of any of the three changes
// the count.
int OpenHandleCount()
{
    const Machine& machine = TheMachine();
    return static_cast<int>(machine.handles.size() + machine.environmentBlocks.size() + machine.descriptors.size());
}

std::vector<StartedProcess> Started()
{
    return TheMachine().started;
}

std::vector<std::string> StartedEnvironment()
{
    return TheMachine().startedEnvironment;
}

} // namespace standin

using namespace standin;

namespace {

// The entries of a Unicode block, up to the empty one that ends it.
std::vector<std::string> BlockEntries(const WCHAR* block)
{
    std::vector<std::string> entries;
    // Each step skips an entry and its NUL; the loop ends at the empty entry, so the block needs
    // two NULs at its end, and a block holding only one NUL gives no entries.
    for (const WCHAR* entry = block; *entry != 0; entry += std::char_traits<char16_t>::length(entry) + 1)
        entries.push_back(Utf8(entry));
    return entries;
}

// Like Windows: a text that does not fit writes nothing and asks for the
// room it needs, its NUL included; an empty answer is a failure.
template <class Char> UINT CopyOut(const std::basic_string<Char>& text, Char* buffer, UINT size)
{
    // An empty folder counts as unknown: 0 with ERROR_PATH_NOT_FOUND.
    if (text.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    // For a 10-character folder, size 10 returns 11 and writes nothing; size 11 copies all 11
    // characters with the NUL and returns 10.
    if (text.size() + 1 > size)
        return static_cast<UINT>(text.size() + 1);
    std::copy(text.c_str(), text.c_str() + text.size() + 1, buffer);
    return static_cast<UINT>(text.size());
}

} // namespace

DWORD GetLastError()
{
    return TheMachine().lastError;
}

void SetLastError(DWORD error)
{
    TheMachine().lastError = error;
}

UINT SetErrorMode(UINT mode)
{
    Record("SetErrorMode(" + Hex(mode) + ")");
    // The previous mode is handed back, as Windows does.
    UINT previous = TheMachine().errorMode;
    TheMachine().errorMode = mode;
    return previous;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    if (Injected("GetModuleFileNameA"))
        return 0;
    Record("GetModuleFileNameA(" + std::string(module == Module() ? "module" : "other") + ")");
    const std::string& name = TheMachine().moduleFileName;
    // With no room at all nothing is written and 0 is returned.
    if (size == 0)
        return 0;
    // Like Windows: a name that does not fit is cut and the size returned.
    DWORD copied = name.size() < size ? static_cast<DWORD>(name.size()) : size - 1;
    memcpy(fileName, name.data(), copied);
    fileName[copied] = '\0';
    return name.size() < size ? copied : size;
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size)
{
    if (Injected("GetSystemDirectoryA"))
        return 0;
    Record("GetSystemDirectoryA(" + std::to_string(size) + ")");
    return CopyOut(TheMachine().systemDirectory, buffer, size);
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size)
{
    if (Injected("GetSystemDirectoryW"))
        return 0;
    Record("GetSystemDirectoryW(" + std::to_string(size) + ")");
    return CopyOut(WideSystemDirectory(), buffer, size);
}

UINT GetSystemWindowsDirectoryA(LPSTR buffer, UINT size)
{
    if (Injected("GetSystemWindowsDirectoryA"))
        return 0;
    Record("GetSystemWindowsDirectoryA(" + std::to_string(size) + ")");
    return CopyOut(TheMachine().windowsDirectory, buffer, size);
}

UINT GetSystemWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    if (Injected("GetSystemWindowsDirectoryW"))
        return 0;
    Record("GetSystemWindowsDirectoryW(" + std::to_string(size) + ")");
    const Machine& machine = TheMachine();
    return CopyOut(machine.wideWindowsDirectorySet ? machine.wideWindowsDirectory : Latin1(machine.windowsDirectory),
                   buffer, size);
}

HANDLE GetCurrentProcess()
{
    // The pseudo handle, as Windows gives it.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation)
{
    if (Injected("CreateProcessA"))
        return FALSE;
    // Nothing is launched; the call logs what it was given and answers as SetCreateProcessResult
    // set.
    bool started = TheMachine().createProcessSucceeds;
    // Only a Unicode block is ever handed on here.
    TheMachine().startedEnvironment = environment != nullptr && (creationFlags & CREATE_UNICODE_ENVIRONMENT) != 0
                                          ? BlockEntries(static_cast<const WCHAR*>(environment))
                                          : std::vector<std::string>();
    // startupInfo is read unconditionally, so the caller must pass one; the open file count shows
    // which files were still open at the start.
    std::string line = "CreateProcessA(" + Quote(applicationName) + ", " + Quote(commandLine) + ", " +
                       (processAttributes == nullptr ? "null" : "security") + ", " +
                       (threadAttributes == nullptr ? "null" : "security") + ", " +
                       (inheritHandles ? "inherit" : "no inherit") + ", " + Hex(creationFlags) + ", " +
                       (environment == nullptr ? "null" : "environment") + ", " + Quote(currentDirectory) + ", size " +
                       std::to_string(startupInfo->cb) + " flags " + Hex(startupInfo->dwFlags) + " show " +
                       std::to_string(startupInfo->wShowWindow) + ") open files " + std::to_string(OpenFileCount());
    if (started) {
        // Only successful calls are recorded, each with fresh process and thread handles that
        // count as open until closed.
        TheMachine().started.push_back(StartedProcess{applicationName, commandLine, currentDirectory});
        processInformation->hProcess = OpenNewHandle("process");
        processInformation->hThread = OpenNewHandle("thread");
        line += " -> " + HandleName(processInformation->hProcess) + ", " + HandleName(processInformation->hThread);
    } else {
        // Every failure reports ERROR_FILE_NOT_FOUND, whatever was asked.
        SetLastError(ERROR_FILE_NOT_FOUND);
        line += " -> error " + std::to_string(ERROR_FILE_NOT_FOUND);
    }
    Record(line);
    return started ? TRUE : FALSE;
}
