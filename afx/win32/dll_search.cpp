#include "dll_search.h"

namespace {

// Wide characters for the system directory and a library's name.
const UINT kPathRoom = 1024;

// Libraries that Windows' own libraries load by name once something needs
// them (Windows 7's advapi32 passes RtlGenRandom on to cryptbase; drawing
// a window, starting a program or activating a COM object bring in
// others) and that are commonly planted beside installers. Without the
// loader update such a load looks in the executable's folder first; a
// library of that name already loaded is taken instead, wherever it came
// from.
const char* const kLoadedByNameLater[] = {
    "apphelp.dll", "clbcatq.dll",  "comctl32.dll", "cryptbase.dll", "cryptsp.dll",  "dbghelp.dll",
    "dwmapi.dll",  "msimg32.dll",  "mspatcha.dll", "ntmarta.dll",   "oleacc.dll",   "profapi.dll",
    "propsys.dll", "riched20.dll", "rsaenh.dll",   "secur32.dll",   "setupapi.dll", "shlwapi.dll",
    "sxs.dll",     "userenv.dll",  "uxtheme.dll",  "version.dll",   "winmm.dll",    "wtsapi32.dll",
};

bool g_searchLimitedToSystem = false;

FARPROC Kernel32Function(const char* name)
{
    return GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}

FARPROC SetDefaultDllDirectoriesFunction()
{
#ifdef AFX_TEST_WITHOUT_LOADER_UPDATE
    // A test build that plays Windows 7 or Vista without the loader update.
    return nullptr;
#else
    return Kernel32Function("SetDefaultDllDirectories");
#endif
}

// Windows 10 and later: the loader prefers the system directory's copy of
// a library, and refuses images from remote shares and files of low
// integrity. Older systems lack the policy or the function; they start all
// the same.
void PreferSystemImages()
{
    typedef BOOL(WINAPI * SetProcessMitigationPolicyFn)(PROCESS_MITIGATION_POLICY, PVOID, SIZE_T);
    FARPROC found = Kernel32Function("SetProcessMitigationPolicy");
    if (found == nullptr)
        return;
    PROCESS_MITIGATION_IMAGE_LOAD_POLICY policy = {};
    policy.NoRemoteImages = 1;
    policy.NoLowMandatoryLabelImages = 1;
    policy.PreferSystem32Images = 1;
    reinterpret_cast<SetProcessMitigationPolicyFn>(reinterpret_cast<void*>(found))(ProcessImageLoadPolicy, &policy,
                                                                                   sizeof policy);
}

} // namespace

void AfxRestrictDllSearch()
{
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    // Windows 8, or Windows 7 and Vista with the loader update: system
    // directory only. Older systems: at least not the current directory,
    // and the libraries loaded by name later already there, each from the
    // system directory by its full path (which is looked for nowhere else:
    // one this Windows lacks is simply not loaded).
    FARPROC found = SetDefaultDllDirectoriesFunction();
    g_searchLimitedToSystem = found != nullptr && reinterpret_cast<SetDefaultDllDirectoriesFn>(
                                                      reinterpret_cast<void*>(found))(LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!g_searchLimitedToSystem) {
        SetDllDirectoryA("");
        for (const char* library : kLoadedByNameLater)
            AfxLoadSystemLibrary(library);
    }
    PreferSystemImages();
}

HMODULE AfxLoadSystemLibrary(const char* fileName)
{
    // By the system directory's wide name: a narrow one may be a best-fit
    // text that names another folder, or none.
    WCHAR path[kPathRoom];
    UINT length = GetSystemDirectoryW(path, kPathRoom);
    UINT nameLength = 0;
    while (fileName[nameLength] != '\0')
        ++nameLength;
    if (length == 0 || length + 1 + nameLength >= kPathRoom)
        return nullptr;
    path[length++] = '\\';
    for (UINT i = 0; i <= nameLength; ++i)
        path[length + i] = static_cast<WCHAR>(fileName[i]); // the names are ASCII
    // The library's own dependencies are looked for in the system directory
    // too: where the loader update is missing, by the search that starts
    // in the library's folder and leaves out the executable's.
    return LoadLibraryExW(path, nullptr,
                          g_searchLimitedToSystem ? LOAD_LIBRARY_SEARCH_SYSTEM32 : LOAD_WITH_ALTERED_SEARCH_PATH);
}
