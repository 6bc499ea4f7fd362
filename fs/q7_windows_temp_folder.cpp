/*
 * Builds <Windows>\Temp, or <Windows>\SystemTemp for a SYSTEM process where that folder exists, as
 * narrow text. The narrow Windows folder is accepted only when, widened, it equals the wide answer
 * exactly; only then is the process token checked for the local system SID.
 */
#include "q7_windows_temp_folder.h"

#include "afx_system_folders.h"
#include "platform.h"
#include "q7_fs_path.h"

namespace {

const UINT kWideRoom = 1024;

bool SameText(const WCHAR* left, const WCHAR* right)
{
    for (; *left == *right; ++left, ++right)
        if (*left == 0)
            return true;
    return false;
}

// Whether the narrow text, read in the ANSI code page, is the wide one: a
// best-fit text may name another folder, or none.
bool NamesTheWideFolder(const CStringA& narrow, const WCHAR* wide)
{
    WCHAR widened[kWideRoom];
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, narrow, -1, widened, kWideRoom) != 0 &&
           SameText(widened, wide);
}

bool RunsAsLocalSystem()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    // Room for TOKEN_USER and the longest SID, which Windows writes into the same buffer after the
    // structure, so one call suffices.
    union {
        TOKEN_USER user;
        unsigned char room[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } answer;
    DWORD needed = 0;
    bool system = GetTokenInformation(token, TokenUser, &answer, sizeof answer, &needed) &&
                  IsWellKnownSid(answer.user.User.Sid, WinLocalSystemSid);
    CloseHandle(token);
    return system;
}

bool IsFolder(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it is tested first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

bool Q7QueryWindowsTempFolder(CStringA& folder)
{
    CStringA windows = AfxSystemWindowsDirectory();
    WCHAR wide[kWideRoom];
    UINT length = GetSystemWindowsDirectoryW(wide, kWideRoom);
    if (windows.IsEmpty() || length == 0 || length >= kWideRoom || !NamesTheWideFolder(windows, wide))
        return false;

    Q7FsPathT<Traits::Q7FsPathStrTraitA> base(windows);
    // Token failures count as not SYSTEM; Temp itself is joined without checking that it exists.
    if (RunsAsLocalSystem()) {
        CStringA systemTemp = base.Join("SystemTemp");
        if (IsFolder(systemTemp)) {
            folder = systemTemp;
            return true;
        }
    }
    folder = base.Join("Temp");
    return true;
}
