// The loader: the system's libraries by their full path, and their
// functions by name. GetProcAddress is not logged: the forwarders look each
// function up once per process, so its lines would depend on what ran
// before.
#include <ctype.h>
#include <strings.h>

#include "stand_in_state.h"

namespace standin::kernel32 {

// Changes nothing: it logs the flags and succeeds unless a fault is injected.
BOOL SetDefaultDllDirectories(DWORD directoryFlags)
{
    Record("SetDefaultDllDirectories(" + Hex(directoryFlags) + ")");
    return Injected("SetDefaultDllDirectories") != nullptr ? FALSE : TRUE;
}

BOOL SetProcessMitigationPolicy(PROCESS_MITIGATION_POLICY policy, PVOID buffer, SIZE_T length)
{
    const PROCESS_MITIGATION_IMAGE_LOAD_POLICY* image =
        static_cast<const PROCESS_MITIGATION_IMAGE_LOAD_POLICY*>(buffer);
    // The buffer is read only when the policy is the image-load one and the length is exactly its
    // size; any other call is logged as unknown and returns FALSE.
    bool known = policy == ProcessImageLoadPolicy && length == sizeof *image;
    Record("SetProcessMitigationPolicy(" + std::to_string(policy) + ", " +
           (known ? "no remote " + std::to_string(image->NoRemoteImages) + " no low label " +
                        std::to_string(image->NoLowMandatoryLabelImages) + " prefer system " +
                        std::to_string(image->PreferSystem32Images)
                  : std::string("unknown")) +
           ")");
    if (Injected("SetProcessMitigationPolicy"))
        return FALSE;
    return known ? TRUE : FALSE;
}

} // namespace standin::kernel32

namespace standin {

namespace {

// Built once on first use; these two calls are all that GetProcAddress finds through kernel32's
// handle.
const ExportTable& Kernel32Exports()
{
    static const ExportTable exports = {
        {"SetDefaultDllDirectories", Exported(&kernel32::SetDefaultDllDirectories)},
        {"SetProcessMitigationPolicy", Exported(&kernel32::SetProcessMitigationPolicy)},
    };
    return exports;
}

// Each library with exports gets its own handle, the address of its image byte, which stays the
// same while the program runs.
struct Library
{
    const char* fileName;
    const ExportTable& (*exports)();
    char image; // its address is the module handle
};

// kernel32 must stay first: GetModuleHandleA hands out the handle of element 0.
Library g_libraries[] = {
    {"kernel32.dll", Kernel32Exports, 0}, {"user32.dll", User32Exports, 0},   {"msi.dll", MsiExports, 0},
    {"advapi32.dll", Advapi32Exports, 0}, {"userenv.dll", UserenvExports, 0},
};

// Every other library of the system directory loads too, and exports
// nothing the launcher asks for; by its file name in lower case.
std::map<std::string, char> g_otherLibraries;

HMODULE Handle(Library& library)
{
    return reinterpret_cast<HMODULE>(&library.image);
}

// Handles of the other system libraries are not in this table, so they give null and
// GetProcAddress finds nothing in them.
Library* Loaded(HMODULE module)
{
    for (Library& library : g_libraries)
        if (Handle(library) == module)
            return &library;
    return nullptr;
}

// Only ASCII a to z are folded, so C:\WINDOWS matches c:\windows but letters outside ASCII must
// match exactly.
bool SameWideText(const std::u16string& left, const std::u16string& right)
{
    auto folded = [](char16_t ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char16_t>(ch - 'a' + 'A') : ch; };
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i)
        if (folded(left[i]) != folded(right[i]))
            return false;
    return true;
}

bool Listed(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& listed : names)
        if (strcasecmp(listed.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

} // namespace

// Matched without case against the lower-cased file name that LoadLibraryExW builds.
void RemoveLibrary(const std::string& fileName)
{
    TheMachine().missingLibraries.push_back(fileName);
}

// Matched without case in every library, so one name hides that function in all of them.
void RemoveFunction(const std::string& name)
{
    TheMachine().missingFunctions.push_back(name);
}

std::vector<std::string> LoadedLibraries()
{
    return TheMachine().loadedLibraries;
}

std::vector<std::string> FunctionsNotFound()
{
    return TheMachine().functionsNotFound;
}

} // namespace standin

using namespace standin;

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    // Only kernel32 is there before anything is loaded.
    return strcasecmp(moduleName, "kernel32.dll") == 0 ? Handle(g_libraries[0]) : nullptr;
}

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD flags)
{
    if (Injected("LoadLibraryExW"))
        return nullptr;
    // Logged after the injection check, so injected failures leave no line; the flags are only
    // logged.
    Record("LoadLibraryExW(" + Quote(Utf8(fileName).c_str()) + ", " + Hex(flags) + ")");
    // Only by the full path in the system directory, the folder its wide
    // name names.
    std::u16string folder = WideSystemDirectory() + u"\\";
    std::u16string path = fileName;
    // The path must start with the system folder and a backslash, ignoring ASCII case, and name a
    // file right inside it: with C:\Windows\System32, C:\WINDOWS\system32\MSI.DLL loads as
    // msi.dll, while a subfolder or a bare name fails with ERROR_MOD_NOT_FOUND.
    if (path.size() > folder.size() && SameWideText(path.substr(0, folder.size()), folder) &&
        path.find(u'\\', folder.size()) == std::u16string::npos) {
        std::string name = Utf8(path.substr(folder.size()));
        for (char& ch : name)
            ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        if (!Listed(TheMachine().missingLibraries, name)) {
            // Every load is recorded in order, repeats included.
            TheMachine().loadedLibraries.push_back(name);
            for (Library& library : g_libraries)
                if (name == library.fileName)
                    return Handle(library);
            // Names without exports get the address of their map entry, made on first load;
            // std::map keeps entry addresses fixed, so later loads get the same handle.
            return reinterpret_cast<HMODULE>(&g_otherLibraries[name]);
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    // An injected fault still records the name as not found, but sets no error here.
    if (Injected("GetProcAddress")) {
        TheMachine().functionsNotFound.push_back(name);
        return nullptr;
    }
    // Unknown handles and names given to RemoveFunction both fall through to ERROR_PROC_NOT_FOUND,
    // and every miss is recorded, repeats included.
    Library* library = Loaded(module);
    if (library != nullptr && !Listed(TheMachine().missingFunctions, name)) {
        auto found = library->exports().find(name);
        if (found != library->exports().end())
            return found->second;
    }
    TheMachine().functionsNotFound.push_back(name);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

// Changes nothing: it logs the path and succeeds unless a fault is injected.
BOOL SetDllDirectoryA(LPCSTR path)
{
    Record("SetDllDirectoryA(" + Quote(path) + ")");
    return Injected("SetDllDirectoryA") != nullptr ? FALSE : TRUE;
}
