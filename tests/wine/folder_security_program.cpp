// Built like the launcher: takes the descriptor that the launcher gives its
// package folder and prints what Windows' own access check grants on it to
// the running (administrator's) token, and to that token restricted as a
// standard user's (Administrators for deny only), right by right; and the
// descriptor's owner, control bits and entries, for the accounts no token
// here can stand for.
#include <windows.h>
#include <sddl.h>

#include <stdio.h>
#include <string.h>

#include "win32/dll_search.h"
#include "q7_admin_only_security.h"

namespace {

// Writes straight to the standard output handle, so the lines reach a redirected output with no C
// stdio buffer to flush.
void Print(const char* text)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(strlen(text)), &written, nullptr);
}

// What AccessCheck grants the token when it asks for these rights.
DWORD Granted(HANDLE token, PSECURITY_DESCRIPTOR descriptor, DWORD desired)
{
    // AccessCheck accepts only an impersonation token, so the process's primary token is
    // duplicated at that level first.
    HANDLE impersonation = nullptr;
    if (!DuplicateToken(token, SecurityImpersonation, &impersonation))
        return 0xFFFFFFFF;
    // Maps the generic rights onto file rights; the rights asked for below are specific ones or
    // MAXIMUM_ALLOWED.
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    PRIVILEGE_SET privileges;
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL allowed = FALSE;
    BOOL checked =
        AccessCheck(descriptor, impersonation, desired, &mapping, &privileges, &privilegesSize, &granted, &allowed);
    CloseHandle(impersonation);
    // Three results: 0xFFFFFFFF when the check could not run, 0 when access is denied, else the
    // granted mask, which for MAXIMUM_ALLOWED is all the descriptor allows.
    return checked ? (allowed ? granted : 0) : 0xFFFFFFFF;
}

void PrintSid(const char* label, PSID sid)
{
    // ConvertSidToStringSidA allocates with LocalAlloc, hence LocalFree; on failure text stays
    // null and "?" is printed.
    char* text = nullptr;
    char line[128];
    snprintf(line, sizeof line, "%s %s\n", label, ConvertSidToStringSidA(sid, &text) ? text : "?");
    LocalFree(text);
    Print(line);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    AfxRestrictDllSearch();
    Q7AdminOnlySecurity security;
    // A null result means the descriptor could not be built; the program then exits with 1.
    if (security.Attributes() == nullptr) {
        Print("no descriptor\n");
        return 1;
    }
    PSECURITY_DESCRIPTOR descriptor = security.Attributes()->lpSecurityDescriptor;

    HANDLE administrator = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &administrator);
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size);
    // Listed with CreateRestrictedToken's SIDs to disable, Administrators can still match deny
    // entries but no allow entry.
    SID_AND_ATTRIBUTES denyOnly = {administrators, 0};
    HANDLE standardUser = nullptr;
    CreateRestrictedToken(administrator, 0, 1, &denyOnly, 0, nullptr, 0, nullptr, &standardUser);

    const struct
    {
        const char* name;
        DWORD right;
    } rights[] = {
        {"maximum", MAXIMUM_ALLOWED},        {"add-file", FILE_ADD_FILE},  {"add-subfolder", FILE_ADD_SUBDIRECTORY},
        {"write", FILE_WRITE_DATA},          {"append", FILE_APPEND_DATA}, {"delete", DELETE},
        {"delete-child", FILE_DELETE_CHILD}, {"write-dac", WRITE_DAC},     {"write-owner", WRITE_OWNER}};
    for (const auto& right : rights) {
        char line[128];
        // One line per token for each right, the mask as eight hex digits.
        snprintf(line, sizeof line, "administrator %s %08lx\nstandard-user %s %08lx\n", right.name,
                 Granted(administrator, descriptor, right.right), right.name,
                 Granted(standardUser, descriptor, right.right));
        Print(line);
    }

    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    PrintSid("owner", owner);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    BOOL present = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    char line[128];
    // Entries are counted only when a DACL is present and not null; otherwise 0 is printed.
    snprintf(line, sizeof line, "control %04x entries %u\n", control, present && dacl ? dacl->AceCount : 0);
    Print(line);
    for (WORD index = 0; present && dacl && index < dacl->AceCount; ++index) {
        ACCESS_ALLOWED_ACE* entry = nullptr;
        // Allowed and denied entries share this layout of header, mask and SID, so either kind
        // reads correctly here.
        GetAce(dacl, index, reinterpret_cast<void**>(&entry));
        snprintf(line, sizeof line, "entry type %u flags %02x mask %08lx", entry->Header.AceType,
                 entry->Header.AceFlags, entry->Mask);
        // The entry's line becomes the label, and its SID is appended to it.
        PrintSid(line, &entry->SidStart);
    }
    CloseHandle(standardUser);
    CloseHandle(administrator);
    return 0;
}
