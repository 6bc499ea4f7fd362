// The stand-in's machine: what the script set and what the calls changed.
#pragma once

#include <deque>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "stand_in.h"

namespace standin {

struct Resource
{
    const void* data;
    size_t size;
};

struct RelatedAnswer
{
    UINT status;
    std::string productCode;
};

// An open handle: a file (with its POSIX descriptor, native path and share
// mode), a token, a process or a thread.
struct OpenHandle
{
    std::string kind;
    int descriptor;
    std::string nativePath = "";
    DWORD shareMode = 0;
};

struct Machine
{
    // kernel32
    DWORD lastError = ERROR_SUCCESS;
    UINT errorMode = 0;
    std::string moduleFileName = "C:\\Setup\\Q7QuenfoldSetupBootEN.exe";
    std::string driveC;
    std::string windowsDirectory = "C:\\Windows";
    bool wideWindowsDirectorySet = false;
    std::u16string wideWindowsDirectory;
    std::string systemDirectory = "C:\\Windows\\system32";
    bool wideSystemDirectorySet = false;
    std::u16string wideSystemDirectory;
    DWORD directoryRefusal = ERROR_SUCCESS;
    std::map<std::pair<std::string, unsigned>, Resource> resources;
    std::map<unsigned, std::string> strings;
    std::vector<std::string> misuses;
    std::map<intptr_t, OpenHandle> handles;
    intptr_t nextHandle = 1;
    bool failWrites = false;
    size_t writeLimit = ~static_cast<size_t>(0);
    bool createProcessSucceeds = true;
    std::vector<StartedProcess> started;
    std::vector<std::string> pendingDeletions;
    std::vector<MadeFolder> madeFolders;
    std::vector<std::u16string> launcherEnvironment;
    std::vector<std::string> startedEnvironment;

    // advapi32
    std::deque<uint8_t> randomBytes;
    uint8_t randomCounter = 0;
    bool failRandom = false;
    bool failSecurityDescriptors = false;
    bool localSystem = false;
    // The descriptors made and not yet given back with LocalFree, each as
    // its text: the text's address is the descriptor.
    std::list<std::string> descriptors;

    // userenv
    std::vector<std::string> machineEnvironment = {
        "ALLUSERSPROFILE=%SystemDrive%\\ProgramData",
        "ComSpec=%SystemRoot%\\system32\\cmd.exe",
        "Path=%SystemRoot%\\system32;%SystemRoot%;%SystemRoot%\\System32\\WindowsPowerShell\\v1.0\\",
        "PATHEXT=.COM;.EXE;.BAT;.CMD",
        "PSModulePath=%SystemRoot%\\system32\\WindowsPowerShell\\v1.0\\Modules\\",
        "SystemDrive=%SystemDrive%",
        "SystemRoot=%SystemRoot%",
        "TEMP=%SystemRoot%\\TEMP",
        "TMP=%SystemRoot%\\TEMP",
        "USERNAME=SYSTEM",
        "USERPROFILE=%SystemDrive%\\Users\\Default",
        "windir=%SystemRoot%",
    };
    bool failEnvironmentBlocks = false;
    // The blocks handed out and not yet destroyed.
    std::list<std::u16string> environmentBlocks;

    // user32
    std::vector<ShownBox> boxes;

    // msi
    std::map<std::string, INSTALLSTATE> components;
    std::vector<std::string> products;
    DWORD productFailureIndex = ~0u;
    UINT productFailureStatus = ERROR_SUCCESS;
    std::map<std::string, RelatedAnswer> related;

    // the loader
    std::vector<std::string> missingLibraries;
    std::vector<std::string> missingFunctions;
    std::vector<std::string> loadedLibraries;
    std::vector<std::string> functionsNotFound;

    // the fault injector
    struct Fault
    {
        std::string call;
        int occurrence;
        FailureForm form;
    };
    std::vector<Fault> faults;
    std::vector<std::pair<std::string, int>> fallibleCalls;
    std::map<std::string, int> callCounts;
};

Machine& TheMachine();

// The functions a library of the stand-in exports, by name.
typedef std::map<std::string, FARPROC> ExportTable;
// A function as GetProcAddress hands it out, whatever its type.
template <class Function> FARPROC Exported(Function* function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}
const ExportTable& User32Exports();
const ExportTable& MsiExports();
const ExportTable& Advapi32Exports();
const ExportTable& UserenvExports();

// Counts a fallible call. When a fault is armed for this occurrence, logs
// it, sets its error as the last error and returns its form.
const FailureForm* Injected(const char* call);

// A new handle of the given kind (and file descriptor).
HANDLE OpenNewHandle(const std::string& kind, int descriptor = -1);

// The native path of a Windows path on the stand-in's drive C:.
std::string NativePath(const char* windowsPath);

// Log formatting.
void Record(const std::string& line);
std::string Quote(const char* text);
std::string Hex(unsigned long value);
std::string HandleName(HANDLE handle);
std::string ResourceName(const char* name);
// "zeroed" when the first `bytes` bytes are all zero, else "dirty".
std::string BufferState(const char* buffer, size_t bytes);
// A security descriptor made by the stand-in, among the machine's
// descriptors (their end when it made no such one); and what it says, as
// its text.
std::list<std::string>::iterator FindDescriptor(const void* descriptor);
std::string DescriptorText(const void* descriptor);

void ResetHeap();

// Text in the stand-in's two encodings.
std::u16string Utf16(const std::string& utf8);
std::u16string Latin1(const std::string& narrow);
std::string Utf8(const std::u16string& wide);

// The system directory as GetSystemDirectoryW names it, the folder itself.
std::u16string WideSystemDirectory();

// The named variable's value in an environment of "name=value" entries,
// the name matched without regard to case; null when it has none.
const std::u16string* FindVariable(const std::vector<std::u16string>& environment, const std::u16string& name);

} // namespace standin
