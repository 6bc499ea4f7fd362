// Our native stand-in for the few Windows and Windows Installer calls that
// the framework and the launcher make: the types, constants and functions,
// declared for a Linux build. The implementations record every call and
// answer from a script (see stand_in.h).
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#define WINAPI

// Any nonzero value counts as true; TRUE and FALSE below are 1 and 0.
typedef int BOOL;
// One byte, the type SystemFunction036 answers with.
typedef unsigned char BOOLEAN;
typedef unsigned short WORD;
typedef unsigned int UINT;
// Fixed at 32 bits, as on Windows, whatever the size of long on the Linux build.
typedef uint32_t DWORD;
typedef long LONG;
// unsigned long: 64 bits on a 64-bit Linux build, twice a DWORD, unlike Windows.
typedef unsigned long ULONG;
typedef ULONG* PULONG;
// Pointer-sized, so it can carry a pointer or a handle through an integer.
typedef intptr_t INT_PTR;
typedef char CHAR;
typedef char16_t WCHAR; // UTF-16, as on Windows
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef void* HLOCAL;
typedef void* PSID;
typedef void* PSECURITY_DESCRIPTOR;
// Negative values report no usable state; the fault forms store them cast to DWORD.
typedef int INSTALLSTATE;

// Declared, never defined: each handle type is a distinct pointer type that cannot be mixed up
// with another or dereferenced.
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HWND__;
typedef HWND__* HWND;
struct HRSRC__;
typedef HRSRC__* HRSRC;
typedef void* HGLOBAL;
// Only pointers to it are used, so it needs no members.
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

// Same members in the same order as on Windows, with nLength meant to hold the structure's size.
struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// wShowWindow counts only when dwFlags holds STARTF_USESHOWWINDOW.
struct STARTUPINFOA
{
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    void* lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;

// Holds two handles, the process and its thread, each of which stays held until closed.
struct PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

// Sid points elsewhere: TOKEN_USER holds only the pointer, not the SID itself.
struct SID_AND_ATTRIBUTES
{
    PSID Sid;
    DWORD Attributes;
};
struct TOKEN_USER
{
    SID_AND_ATTRIBUTES User;
};
// Each enumeration names only the member the code uses.
enum TOKEN_INFORMATION_CLASS
{
    TokenUser = 1
};
enum WELL_KNOWN_SID_TYPE
{
    WinLocalSystemSid = 22
};

typedef size_t SIZE_T;

enum PROCESS_MITIGATION_POLICY
{
    ProcessImageLoadPolicy = 10
};
// 1 + 1 + 1 + 29 = 32 bits, one DWORD's worth.
struct PROCESS_MITIGATION_IMAGE_LOAD_POLICY
{
    DWORD NoRemoteImages : 1;
    DWORD NoLowMandatoryLabelImages : 1;
    DWORD PreferSystem32Images : 1;
    DWORD ReservedFlags : 29;
};

#define LOAD_WITH_ALTERED_SEARCH_PATH 0x8u
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x800u
#define ERROR_PROC_NOT_FOUND 127u

#define TRUE 1
#define FALSE 0

// -1 made a pointer, with every bit set, so it differs from a null handle, the other failure
// answer; a check for one does not catch the other.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define FILE_SHARE_DELETE 0x4u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
// INVALID_FILE_ATTRIBUTES has this bit set too, so it must be ruled out before the directory bit
// is tested.
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define STARTF_USESHOWWINDOW 0x1u
#define CREATE_DEFAULT_ERROR_MODE 0x04000000u
#define CREATE_UNICODE_ENVIRONMENT 0x00000400u

#define TOKEN_QUERY 0x8u
// Room in bytes for the longest SID, used to size a TOKEN_USER answer.
#define SECURITY_MAX_SID_SIZE 68
#define SDDL_REVISION_1 1u

#define CP_ACP 0u
#define MB_ERR_INVALID_CHARS 0x8u

#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOOPENFILEERRORBOX 0x8000u

#define MB_OK 0x0u
#define MB_OKCANCEL 0x1u
#define MB_YESNO 0x4u
#define MB_ICONHAND 0x10u
#define MB_ICONQUESTION 0x20u
#define MB_ICONEXCLAMATION 0x30u
#define MB_ICONASTERISK 0x40u
// Splits a message box type: MB_YESNO | MB_ICONQUESTION is 0x24, its button part 0x24 &
// MB_TYPEMASK = 0x4 and its icon part 0x24 & MB_ICONMASK = 0x20.
#define MB_TYPEMASK 0xFu
#define MB_ICONMASK 0xF0u
#define IDOK 1

#define SW_SHOW 5

#define MOVEFILE_DELAY_UNTIL_REBOOT 0x4u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x200u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x1000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0xFFu

// Forms that report success, or set no error, carry this.
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_DATA 13u
#define ERROR_GEN_FAILURE 31u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_FILE_EXISTS 80u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_DISK_FULL 112u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_DIR_NOT_EMPTY 145u
#define ERROR_BAD_PATHNAME 161u
#define ERROR_BAD_EXE_FORMAT 193u
#define ERROR_FILENAME_EXCED_RANGE 206u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_ENVVAR_NOT_FOUND 203u
#define ERROR_NO_MORE_ITEMS 259u
#define ERROR_MR_MID_NOT_FOUND 317u
#define ERROR_NO_UNICODE_TRANSLATION 1113u
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812u
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813u
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814u
#define ERROR_BAD_CONFIGURATION 1610u

#define INSTALLSTATE_BADCONFIG (-6)
#define INSTALLSTATE_MOREDATA (-3)
#define INSTALLSTATE_INVALIDARG (-2)
#define INSTALLSTATE_UNKNOWN (-1)
#define INSTALLSTATE_ABSENT 2
#define INSTALLSTATE_LOCAL 3
#define INSTALLSTATE_SOURCE 4

// True when the bits above the lowest 16 are all zero: MAKEINTRESOURCEA(6) is the address 6 and
// passes, while a string's address above 0xFFFF does not.
#define IS_INTRESOURCE(name) ((reinterpret_cast<uintptr_t>(name) >> 16) == 0)
// The id is cut to 16 bits first, so 0x10006 and 6 name the same resource.
#define MAKEINTRESOURCEA(id) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned short>(id))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// String tables are found by this resource type.
#define RT_STRING MAKEINTRESOURCEA(6)

// kernel32
DWORD GetLastError();
// Injected calls this for forms that set an error.
void SetLastError(DWORD error);
UINT SetErrorMode(UINT mode);
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
HANDLE GetProcessHeap();
LPVOID HeapAlloc(HANDLE heap, DWORD flags, size_t bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
HLOCAL LocalFree(HLOCAL block);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
UINT GetSystemWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemWindowsDirectoryW(LPWSTR buffer, UINT size);
// The stand-in's ANSI code page is ISO 8859-1: each byte is the character
// of the same number.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR wide, int wideRoom);
DWORD GetFileAttributesA(LPCSTR fileName);
BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryA(LPCSTR pathName);
BOOL DeleteFileA(LPCSTR fileName);
BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL WriteFile(HANDLE file, LPCVOID data, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
BOOL CloseHandle(HANDLE object);
HANDLE GetCurrentProcess();
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// Reads the launcher environment the script set, not the process's real one.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);

// The loader. Its functions are kernel32's; the libraries below are
// loaded by the framework's forwarders (afx/win32), which define their
// functions under the same names, with C linkage as on Windows.
typedef int(WINAPI* FARPROC)();
HMODULE GetModuleHandleA(LPCSTR moduleName);
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL SetDllDirectoryA(LPCSTR path);
// SetDefaultDllDirectories and SetProcessMitigationPolicy are only looked
// up in kernel32, as on the systems that lack them.

extern "C" {

// advapi32
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR text, DWORD revision, PSECURITY_DESCRIPTOR* descriptor,
                                                          PULONG size);
BOOLEAN SystemFunction036(PVOID buffer, ULONG length);
// Code that names RtlGenRandom links to SystemFunction036 through this macro; the log and the
// fault injector still use RtlGenRandom.
#define RtlGenRandom SystemFunction036
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token);
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD size, PDWORD needed);
BOOL IsWellKnownSid(PSID sid, WELL_KNOWN_SID_TYPE kind);

// userenv
BOOL CreateEnvironmentBlock(LPVOID* environment, HANDLE token, BOOL inherit);
BOOL DestroyEnvironmentBlock(LPVOID environment);

// user32
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferMax);
LPSTR CharNextA(LPCSTR text);

// msi
INSTALLSTATE MsiLocateComponentA(LPCSTR component, LPSTR pathBuffer, DWORD* pathLength);
UINT MsiEnumRelatedProductsA(LPCSTR upgradeCode, DWORD reserved, DWORD productIndex, LPSTR productBuffer);
UINT MsiEnumProductsA(DWORD productIndex, LPSTR productBuffer);

// Declared with C linkage, like the library functions in this block.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

} // extern "C"
