// Fails the calls the script names, in the forms Windows documents.
#include "stand_in_state.h"

namespace standin {

namespace {

// Forms shared by several calls; each keeps the defaults, so it is not partial and it sets the
// last error.
const FailureForm kAccessDenied = {"access denied", ERROR_ACCESS_DENIED};
const FailureForm kPathNotFound = {"path not found", ERROR_PATH_NOT_FOUND};
const FailureForm kSharingViolation = {"sharing violation", ERROR_SHARING_VIOLATION};
const FailureForm kNoMemory = {"out of memory", ERROR_NOT_ENOUGH_MEMORY};
const FailureForm kInvalidHandle = {"invalid handle", ERROR_INVALID_HANDLE};
const FailureForm kInvalidParameter = {"invalid parameter", ERROR_INVALID_PARAMETER};
const FailureForm kBadConfiguration = {"bad configuration", ERROR_BAD_CONFIGURATION};
// Reported done, but refused as the last handle closed; a call that
// succeeds says nothing of the last error.
const FailureForm kLeftOnClose = {"left on close", ERROR_SUCCESS, true, false};

} // namespace

// Keyed by the name Injected is given, which is the logged name, not always the exported one:
// RtlGenRandom, not SystemFunction036. For the Msi calls error is the status they answer, so
// MsiLocateComponentA's negative INSTALLSTATE values are stored cast to DWORD.
const std::map<std::string, std::vector<FailureForm>>& FailureForms()
{
    static const std::map<std::string, std::vector<FailureForm>> forms = {
        {"GetModuleFileNameA", {kAccessDenied}},
        {"GetSystemDirectoryA", {kAccessDenied}},
        {"GetSystemDirectoryW", {kAccessDenied}},
        {"GetSystemWindowsDirectoryA", {kAccessDenied}},
        {"GetSystemWindowsDirectoryW", {kAccessDenied}},
        {"MultiByteToWideChar",
         {{"no translation", ERROR_NO_UNICODE_TRANSLATION}, {"room too small", ERROR_INSUFFICIENT_BUFFER}}},
        // Not there is the answer, not a failure: the stand-in gives it where
        // nothing is there.
        {"GetFileAttributesA", {kAccessDenied}},
        {"CreateDirectoryA",
         {{"name taken", ERROR_ALREADY_EXISTS}, kPathNotFound, kAccessDenied, {"disk full", ERROR_DISK_FULL}}},
        {"RemoveDirectoryA", {kAccessDenied, kSharingViolation, {"not empty", ERROR_DIR_NOT_EMPTY}, kLeftOnClose}},
        {"DeleteFileA", {kAccessDenied, kSharingViolation, kLeftOnClose}},
        {"MoveFileExA", {kAccessDenied, kNoMemory}},
        {"FormatMessageA", {{"no text", ERROR_MR_MID_NOT_FOUND}}},
        {"FindResourceA",
         {{"type not found", ERROR_RESOURCE_TYPE_NOT_FOUND}, {"name not found", ERROR_RESOURCE_NAME_NOT_FOUND}}},
        {"LoadResource", {{"data not found", ERROR_RESOURCE_DATA_NOT_FOUND}}},
        {"SizeofResource", {{"data not found", ERROR_RESOURCE_DATA_NOT_FOUND}}},
        {"LockResource", {{"no data", ERROR_SUCCESS, false, false}}},
        {"CreateFileA", {{"file exists", ERROR_FILE_EXISTS}, kAccessDenied, kSharingViolation, kPathNotFound}},
        {"WriteFile", {{"disk full", ERROR_DISK_FULL}, {"short write", ERROR_SUCCESS, true, false}}},
        {"CloseHandle", {kInvalidHandle}},
        {"CreateProcessA",
         {{"file not found", ERROR_FILE_NOT_FOUND}, kAccessDenied, {"bad image", ERROR_BAD_EXE_FORMAT}}},
        {"GetEnvironmentVariableW", {{"not found", ERROR_ENVVAR_NOT_FOUND}}},
        {"SetEnvironmentVariableW", {kNoMemory}},
        {"LocalFree", {kInvalidHandle}},
        {"ConvertStringSecurityDescriptorToSecurityDescriptorA", {kNoMemory, kInvalidParameter}},
        // It answers TRUE or FALSE and nothing else.
        {"RtlGenRandom", {{"generator failed", ERROR_SUCCESS, false, false}}},
        {"OpenProcessToken", {kAccessDenied}},
        {"GetTokenInformation", {kAccessDenied, {"room too small", ERROR_INSUFFICIENT_BUFFER}}},
        {"CreateEnvironmentBlock", {kAccessDenied, kNoMemory}},
        {"DestroyEnvironmentBlock", {kInvalidParameter}},
        {"MessageBoxA", {kNoMemory}},
        {"LoadStringA", {{"name not found", ERROR_RESOURCE_NAME_NOT_FOUND}}},
        {"MsiLocateComponentA",
         {{"bad configuration", static_cast<DWORD>(INSTALLSTATE_BADCONFIG)},
          {"invalid argument", static_cast<DWORD>(INSTALLSTATE_INVALIDARG)},
          {"more data", static_cast<DWORD>(INSTALLSTATE_MOREDATA)}}},
        {"MsiEnumRelatedProductsA", {kBadConfiguration, kInvalidParameter}},
        {"MsiEnumProductsA", {kBadConfiguration, kInvalidParameter}},
        {"LoadLibraryExW", {{"module not found", ERROR_MOD_NOT_FOUND}, kAccessDenied}},
        {"GetProcAddress", {{"procedure not found", ERROR_PROC_NOT_FOUND}}},
        {"SetDllDirectoryA", {kInvalidParameter}},
        {"SetDefaultDllDirectories", {kInvalidParameter}},
        {"SetProcessMitigationPolicy", {kInvalidParameter}},
    };
    return forms;
}

// Faults are only appended: any form is accepted, and where two match one call and occurrence,
// Injected uses the first one added. Occurrences count from 1, so a fault for 0 never fires.
void InjectFault(const std::string& call, int occurrence, const FailureForm& form)
{
    TheMachine().faults.push_back(Machine::Fault{call, occurrence, form});
}

// Returns by value, so a list a test holds does not change as more calls are made.
std::vector<std::pair<std::string, int>> FallibleCalls()
{
    return TheMachine().fallibleCalls;
}

const FailureForm* Injected(const char* call)
{
    Machine& machine = TheMachine();
    // Counts are per name, and the first call of a name gives 1: CreateFileA #2 is the second
    // CreateFileA, however many other calls came between.
    int occurrence = ++machine.callCounts[call];
    machine.fallibleCalls.emplace_back(call, occurrence);
    for (const Machine::Fault& fault : machine.faults) {
        if (fault.call != call || fault.occurrence != occurrence)
            continue;
        // Logged as, for example, CreateFileA #2 fails: access denied. Only the first two
        // characters of the name are then checked: MsiEnumProductsA leaves the last error alone,
        // MoveFileExA sets it; forms with setsError false never set it.
        Record(std::string(call) + " #" + std::to_string(occurrence) + " fails: " + fault.form.name);
        // An msi call answers with its status, not a last error.
        if (fault.form.setsError && (call[0] != 'M' || call[1] != 's'))
            SetLastError(fault.form.error);
        // The caller answers from the form (a partial write, an Msi status); a caller that only
        // tests for non-null, as the advapi32 and environment calls do, fails outright.
        return &fault.form;
    }
    return nullptr;
}

} // namespace standin
