// The advapi32 functions the application calls, forwarded to the system
// directory's advapi32.dll: the folder's security descriptor, the random
// part of its name and the question whether the process runs as SYSTEM.
#include "platform.h"
#include "system_library.h"

namespace {

AfxSystemLibrary g_advapi32("advapi32.dll");

typedef BOOL(WINAPI DescriptorFromTextFn)(LPCSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
typedef BOOLEAN(WINAPI RandomFn)(PVOID, ULONG);
typedef BOOL(WINAPI OpenProcessTokenFn)(HANDLE, DWORD, PHANDLE);
typedef BOOL(WINAPI TokenInformationFn)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
typedef BOOL(WINAPI IsWellKnownSidFn)(PSID, WELL_KNOWN_SID_TYPE);

DescriptorFromTextFn* g_descriptorFromText = nullptr;
RandomFn* g_random = nullptr;
OpenProcessTokenFn* g_openProcessToken = nullptr;
TokenInformationFn* g_tokenInformation = nullptr;
IsWellKnownSidFn* g_isWellKnownSid = nullptr;

} // namespace

// Without advapi32 there is no descriptor, no random number and no token:
// every call fails, and nothing is created that would need them.
extern "C" BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR text, DWORD revision,
                                                                            PSECURITY_DESCRIPTOR* descriptor,
                                                                            PULONG size)
{
    DescriptorFromTextFn* call =
        g_advapi32.Find(g_descriptorFromText, "ConvertStringSecurityDescriptorToSecurityDescriptorA");
    return call != nullptr ? call(text, revision, descriptor, size) : FALSE;
}

// RtlGenRandom, exported under this name.
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length)
{
    RandomFn* call = g_advapi32.Find(g_random, "SystemFunction036");
    return call != nullptr ? call(buffer, length) : FALSE;
}

extern "C" BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token)
{
    OpenProcessTokenFn* call = g_advapi32.Find(g_openProcessToken, "OpenProcessToken");
    return call != nullptr ? call(process, access, token) : FALSE;
}

extern "C" BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD size,
                                           PDWORD needed)
{
    TokenInformationFn* call = g_advapi32.Find(g_tokenInformation, "GetTokenInformation");
    return call != nullptr ? call(token, kind, buffer, size, needed) : FALSE;
}

extern "C" BOOL WINAPI IsWellKnownSid(PSID sid, WELL_KNOWN_SID_TYPE kind)
{
    IsWellKnownSidFn* call = g_advapi32.Find(g_isWellKnownSid, "IsWellKnownSid");
    return call != nullptr ? call(sid, kind) : FALSE;
}
