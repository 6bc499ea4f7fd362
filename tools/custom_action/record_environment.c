/* A custom action for the tests, run from a package's Binary table in its
 * user-interface sequence: it records where Windows Installer loaded it
 * from and the environment it runs in, for a test to see what the
 * installer hands on to a package's own code. Each run appends, in UTF-8:
 * "module=<path>", one "env <name>=<value>" line per variable, then "end". */
#include <windows.h>

static HINSTANCE g_self;

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
        g_self = self;
    return TRUE;
}

static void WriteText(HANDLE file, const WCHAR* text, int length)
{
    char bytes[4096];
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, bytes, sizeof bytes, NULL, NULL);
    DWORD written;
    if (size > 0)
        WriteFile(file, bytes, (DWORD)size, &written, NULL);
}

static void WriteLine(HANDLE file, const WCHAR* prefix, const WCHAR* text)
{
    WriteText(file, prefix, lstrlenW(prefix));
    WriteText(file, text, lstrlenW(text));
    WriteText(file, L"\n", 1);
}

__declspec(dllexport) UINT WINAPI RecordEnvironment(ULONG install)
{
    (void)install;
    HANDLE file = CreateFileW(L"C:\\quenfold-custom-action.txt", FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return ERROR_INSTALL_FAILURE;
    WCHAR module[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(g_self, module, sizeof module / sizeof module[0]);
    module[length < sizeof module / sizeof module[0] ? length : 0] = 0;
    WriteLine(file, L"module=", module);
    WCHAR* environment = GetEnvironmentStringsW();
    for (const WCHAR* entry = environment; *entry != 0; entry += lstrlenW(entry) + 1)
        WriteLine(file, L"env ", entry);
    FreeEnvironmentStringsW(environment);
    WriteLine(file, L"end", L"");
    CloseHandle(file);
    return ERROR_SUCCESS;
}
