/* The least any launcher can do here: the launcher's Windows calls with the
   same arguments, and nothing else (no framework, no string class, no
   checks beyond what the calls need). A measuring stick for the benchmark. */
#include <windows.h>
#include <msi.h>
#include <ntsecapi.h>
#include <sddl.h>
#include <userenv.h>

#include "floor.h"

static const char CAPTION[] = "Q7QuenfoldSetupBootEN";
static const char POLISH_TEXT[] = "There is already polish version of Brellix Quenfold installed on this system. "
                                  "Please use polish version of a setup program to update the product.";
/* Any one of these components registered picks the x86 package, checked in this order, and only
   after the x64 component in WinMain. */
static const char* const MARKERS_32[] = {
    "{CC29EA4B-7BC2-11D1-A921-00A0C91E2AA2}", "{3CE26368-6322-4ABF-B11B-458F5C450D0F}",
    "{0638C49D-BB8B-4CD1-B191-055E8F325736}", "{DE6A97CD-93BF-455C-A45F-7694344B686F}",
    "{CFF13DD8-6EF2-49EB-B265-E3BFC6501C1D}"};

/* Carried over from this process's own environment, so they are dropped from the machine block and
   each name appears once. */
static const WCHAR* const USER_VARIABLES[] = {L"USERNAME", L"USERDOMAIN", L"USERPROFILE", L"HOMEDRIVE",
                                              L"HOMEPATH", L"APPDATA",    L"LOCALAPPDATA"};
/* Set from the Windows folder and the package folder after the machine's variables, so their
   machine values are skipped. */
static const WCHAR* const SET_HERE[] = {L"windir", L"SystemRoot", L"TEMP", L"TMP"};

/* 1 when the entry's name, the text before its first '=', equals one of the count names, ignoring
   case; the length test keeps "TEMP" from matching "TEMPDIR=...", since only length characters are
   compared. */
static int Named(const WCHAR* entry, const WCHAR* const* names, int count)
{
    int i, length = 0;
    while (entry[length] != 0 && entry[length] != '=')
        ++length;
    for (i = 0; i < count; ++i)
        if (lstrlenW(names[i]) == length && CompareStringOrdinal(entry, length, names[i], length, TRUE) == CSTR_EQUAL)
            return 1;
    return 0;
}

/* Writes name=value and its zero at at, and returns the place after that zero, so that calls
   chain. */
static WCHAR* Put(WCHAR* at, const WCHAR* name, const WCHAR* value)
{
    wsprintfW(at, L"%s=%s", name, value);
    return at + lstrlenW(at) + 1;
}

/* The machine's variables, the Windows folder, the package's folder and
   the user's names, unsorted: the same calls as the launcher's. */
static WCHAR* InstallerEnvironment(const char* folder, WCHAR* block)
{
    WCHAR windows[MAX_PATH], temp[MAX_PATH + 64], drive[3], value[MAX_PATH];
    const WCHAR* entry;
    WCHAR* at = block;
    void* machine;
    int i;

    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, folder, -1, temp, MAX_PATH + 64);
    /* Two characters and a zero: "C:\Windows" gives "C:". */
    lstrcpynW(drive, windows, 3);
    /* Set in this process before the machine block is built, as the launcher does. */
    SetEnvironmentVariableW(L"SystemRoot", windows);
    SetEnvironmentVariableW(L"SystemDrive", drive);
    CreateEnvironmentBlock(&machine, NULL, FALSE);
    /* Entries lie one after another, each ending in its zero; the block ends at the first empty
       entry. */
    for (entry = machine; *entry != 0; entry += lstrlenW(entry) + 1)
        if (!Named(entry, USER_VARIABLES, 7) && !Named(entry, SET_HERE, 4))
            at += lstrlenW(lstrcpyW(at, entry)) + 1;
    DestroyEnvironmentBlock(machine);
    at = Put(Put(Put(Put(at, L"windir", windows), L"SystemRoot", windows), L"TEMP", temp), L"TMP", temp);
    /* A variable that this process lacks is left out. */
    for (i = 0; i < 7; ++i)
        if (GetEnvironmentVariableW(USER_VARIABLES[i], value, MAX_PATH) != 0)
            at = Put(at, USER_VARIABLES[i], value);
    *at = 0;
    return block;
}

static int Registered(const char* component)
{
    /* Any state but unknown or absent counts as registered. */
    char path[1024] = {0};
    DWORD length = 1023;
    INSTALLSTATE state = MsiLocateComponentA(component, path, &length);
    return state != INSTALLSTATE_UNKNOWN && state != INSTALLSTATE_ABSENT;
}

static void Show(UINT id)
{
    char text[512];
    LoadStringA(GetModuleHandleA(NULL), id, text, sizeof text);
    MessageBoxA(NULL, text, CAPTION, MB_OK | MB_ICONEXCLAMATION);
}

static void Deploy(const char* polishUpgradeCode, const char* productCode, UINT package)
{
    char code[64] = {0};
    char folder[MAX_PATH + 64], path[MAX_PATH + 96], msiexec[MAX_PATH + 16], command[3 * MAX_PATH];
    unsigned char random[16];
    int installed = 0, i;
    DWORD index;
    HRSRC found;
    HGLOBAL loaded;
    DWORD size, written;
    HANDLE file;
    SECURITY_ATTRIBUTES security = {sizeof security, NULL, FALSE};
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    /* Static, so that its 65,536 bytes are not on the stack. */
    static WCHAR environment[32768];

    /* Any product related to the Polish upgrade code stops the run here with the Polish message. */
    if (MsiEnumRelatedProductsA(polishUpgradeCode, 0, 0, code) == ERROR_SUCCESS && code[0] != '\0') {
        MessageBoxA(NULL, POLISH_TEXT, CAPTION, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    /* Stops at the first product whose code equals productCode; installed then picks the reinstall
       command. */
    for (index = 0; !installed && MsiEnumProductsA(index, code) == ERROR_SUCCESS; ++index)
        installed = lstrcmpA(code, productCode) == 0;

    /* The folder is the Windows folder, then \Temp\Quenfold-, then 32 lowercase hex digits, two
       for each of the 16 random bytes. */
    GetSystemWindowsDirectoryA(folder, MAX_PATH);
    lstrcatA(folder, "\\Temp\\Quenfold-");
    RtlGenRandom(random, sizeof random);
    for (i = 0; i < 16; ++i)
        wsprintfA(folder + lstrlenA(folder), "%02x", random[i]);
    ConvertStringSecurityDescriptorToSecurityDescriptorA("O:BAG:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", SDDL_REVISION_1,
                                                         &security.lpSecurityDescriptor, NULL);
    CreateDirectoryA(folder, &security);
    LocalFree(security.lpSecurityDescriptor);
    wsprintfA(path, "%s\\QuenfoldSetup.msi", folder);
    found = FindResourceA(NULL, MAKEINTRESOURCEA(package), "MSI");
    loaded = LoadResource(NULL, found);
    size = SizeofResource(NULL, found);
    /* CREATE_NEW fails on an existing file instead of opening it. */
    file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    /* The whole resource in one WriteFile call, straight from the loaded image. */
    WriteFile(file, LockResource(loaded), size, &written, NULL);
    CloseHandle(file);

    GetSystemDirectoryA(msiexec, MAX_PATH);
    lstrcatA(msiexec, "\\msiexec.exe");
    wsprintfA(command, installed ? "\"%s\" /i \"%s\" REINSTALL=ALL REINSTALLMODE=vomus" : "\"%s\" /i \"%s\"", msiexec,
              path);
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    /* Runs in the package folder with the environment built here and is not waited for; both
       handles are closed at once. */
    if (CreateProcessA(msiexec, command, NULL, NULL, FALSE, CREATE_DEFAULT_ERROR_MODE | CREATE_UNICODE_ENVIRONMENT,
                       InstallerEnvironment(folder, environment), folder, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    int i;
    (void)instance, (void)previous, (void)commandLine, (void)show;
    /* The x64 component wins; otherwise the first of the five x86 markers found; with neither, the
       string table's trial message or its not-found message. */
    if (Registered("{ECCC8A38-7855-46CA-88FB-3BAA7CD95E56}")) {
        Deploy(QUENFOLD_EDITION_X64_POLISH_UPGRADE_CODE, QUENFOLD_EDITION_X64_PRODUCT_CODE, FLOOR_PACKAGE_X64);
        return 0;
    }
    for (i = 0; i < 5; ++i)
        if (Registered(MARKERS_32[i])) {
            Deploy(QUENFOLD_EDITION_X86_POLISH_UPGRADE_CODE, QUENFOLD_EDITION_X86_PRODUCT_CODE, FLOOR_PACKAGE_X86);
            return 0;
        }
    Show(Registered("{643B286C-4F1A-4E42-94A9-B076BF4288E9}") ? FLOOR_OUTLOOK_TRIAL : FLOOR_OUTLOOK_NOT_FOUND);
    return 0;
}
