// advapi32: security descriptors from their text, the random number
// generator and the process's token, answering from the script.
#include <algorithm>

#include "stand_in_state.h"

namespace standin {

namespace {

// The SIDs a token can name; only their addresses matter.
const char g_systemSid = 'S';
// GetTokenInformation hands out one of these two addresses, and IsWellKnownSid tells them apart by
// address alone.
const char g_userSid = 'U';

} // namespace

// Appends behind any bytes still queued; SystemFunction036 takes them from the front.
void QueueRandomBytes(const std::vector<uint8_t>& bytes)
{
    TheMachine().randomBytes.insert(TheMachine().randomBytes.end(), bytes.begin(), bytes.end());
}

void FailRandom(bool fail)
{
    TheMachine().failRandom = fail;
}

void FailSecurityDescriptors(bool fail)
{
    TheMachine().failSecurityDescriptors = fail;
}

// Read when GetTokenInformation answers, not when a token opens, so it also changes tokens opened
// earlier.
void RunAsLocalSystem(bool system)
{
    TheMachine().localSystem = system;
}

// A descriptor handed out is the address of its text in the list, which std::list never moves;
// lookup is by that address, so two descriptors made from equal texts stay apart.
std::list<std::string>::iterator FindDescriptor(const void* descriptor)
{
    std::list<std::string>& made = TheMachine().descriptors;
    return std::find_if(made.begin(), made.end(),
                        [descriptor](const std::string& text) { return &text == descriptor; });
}

// Any address not in the list gives a placeholder text.
std::string DescriptorText(const void* descriptor)
{
    auto found = FindDescriptor(descriptor);
    return found != TheMachine().descriptors.end() ? *found : "unknown descriptor";
}

} // namespace standin

// The library's functions, reached through GetProcAddress only: the
// framework's forwarders take their names.
namespace standin::advapi32 {

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR text, DWORD revision, PSECURITY_DESCRIPTOR* descriptor,
                                                          PULONG size)
{
    // An injected failure returns before this call's own log line; Injected has logged it and set
    // any last error.
    if (Injected("ConvertStringSecurityDescriptorToSecurityDescriptorA"))
        return FALSE;
    // The text is never parsed: any text makes a descriptor unless descriptors are refused or the
    // revision differs.
    bool made = !TheMachine().failSecurityDescriptors && revision == SDDL_REVISION_1;
    Record("ConvertStringSecurityDescriptorToSecurityDescriptorA(" + Quote(text) + ", " + std::to_string(revision) +
           ") -> " + (made ? "descriptor" : "failed"));
    if (!made) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string& made_descriptor = TheMachine().descriptors.emplace_back(text);
    *descriptor = &made_descriptor;
    if (size != nullptr)
        *size = static_cast<ULONG>(made_descriptor.size());
    return TRUE;
}

// Exported under this name, but logged and failed as RtlGenRandom. With one queued byte 0xAA and
// the counter at 0, a 3-byte request gives AA 00 01, leaving the counter at 2.
BOOLEAN SystemFunction036(PVOID buffer, ULONG length)
{
    if (Injected("RtlGenRandom"))
        return FALSE;
    Machine& machine = TheMachine();
    Record("RtlGenRandom(" + std::to_string(length) + " bytes)" + (machine.failRandom ? " -> failed" : ""));
    // It documents no error of its own: the last error stays as it was.
    if (machine.failRandom)
        return FALSE;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    for (ULONG i = 0; i < length; ++i) {
        if (machine.randomBytes.empty()) {
            bytes[i] = machine.randomCounter++;
        } else {
            bytes[i] = machine.randomBytes.front();
            machine.randomBytes.pop_front();
        }
    }
    return TRUE;
}

// Each call opens a new token handle, whatever process or access is asked.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token)
{
    if (Injected("OpenProcessToken"))
        return FALSE;
    *token = OpenNewHandle("token");
    Record("OpenProcessToken(" + std::string(process == GetCurrentProcess() ? "current" : "other") + ", " +
           Hex(desiredAccess) + ") -> " + HandleName(*token));
    return TRUE;
}

// needed is written before the checks, so it must not be null; a kind other than TokenUser or a
// short buffer is refused with no last error set.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD size, PDWORD needed)
{
    if (Injected("GetTokenInformation"))
        return FALSE;
    Record("GetTokenInformation(" + HandleName(token) + ", " + std::to_string(kind) + ")");
    *needed = sizeof(TOKEN_USER);
    if (kind != TokenUser || size < sizeof(TOKEN_USER))
        return FALSE;
    TOKEN_USER* user = static_cast<TOKEN_USER*>(buffer);
    // The SID is a static marker, not copied into buffer, so TOKEN_USER alone is room enough.
    user->User.Sid = const_cast<char*>(TheMachine().localSystem ? &g_systemSid : &g_userSid);
    user->User.Attributes = 0;
    return TRUE;
}

// It never calls Injected, so it cannot be made to fail and is absent from FallibleCalls.
BOOL IsWellKnownSid(PSID sid, WELL_KNOWN_SID_TYPE kind)
{
    bool system = sid == &g_systemSid;
    Record("IsWellKnownSid(" + std::string(system ? "SYSTEM" : "user") + ", " + std::to_string(kind) + ")");
    return kind == WinLocalSystemSid && system;
}

} // namespace standin::advapi32

namespace standin {

const ExportTable& Advapi32Exports()
{
    static const ExportTable exports = {
        {"ConvertStringSecurityDescriptorToSecurityDescriptorA",
         Exported(&advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorA)},
        {"SystemFunction036", Exported(&advapi32::SystemFunction036)},
        {"OpenProcessToken", Exported(&advapi32::OpenProcessToken)},
        {"GetTokenInformation", Exported(&advapi32::GetTokenInformation)},
        {"IsWellKnownSid", Exported(&advapi32::IsWellKnownSid)},
    };
    return exports;
}

} // namespace standin
