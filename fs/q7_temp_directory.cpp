/*
 * Finds the temporary folder as narrow text that, widened in the ANSI code page, is exactly the
 * text of the wide call's answer. GetTempPathA's text is kept when it passes that check; otherwise
 * the wide folder's short name is used, and only when every character converts unchanged.
 */
#include "q7_temp_directory.h"

#include "platform.h"

namespace {

const int kRoom = 1024;

bool SameText(const WCHAR* left, const WCHAR* right)
{
    for (; *left == *right; ++left, ++right)
        if (*left == 0)
            return true;
    return false;
}

// Whether the narrow text, read in the ANSI code page, is the wide one.
bool NamesTheWideFolder(const CStringA& narrow, const WCHAR* wide)
{
    WCHAR widened[kRoom];
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, narrow, -1, widened, kRoom) != 0 &&
           SameText(widened, wide);
}

// The folder's short name in the ANSI code page, only where every
// character converts as it is.
bool ExactShortName(const WCHAR* wide, CStringA& narrow)
{
    WCHAR shortName[kRoom];
    DWORD length = GetShortPathNameW(wide, shortName, kRoom);
    // Too small a room makes GetShortPathNameW answer the room it needs, NUL included, so kRoom or
    // more means no whole name.
    if (length == 0 || length >= static_cast<DWORD>(kRoom))
        return false;
    BOOL substituted = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortName, -1, narrow.GetBuffer(kRoom), kRoom,
                                    nullptr, &substituted);
    // bytes counts the NUL, so it is left out of the length; a failed conversion leaves narrow
    // empty.
    narrow.ReleaseBuffer(bytes > 0 ? bytes - 1 : 0);
    return bytes > 0 && !substituted;
}

} // namespace

Q7TempDirectory Q7QueryTempDirectory(CStringA& directory)
{
    DWORD length = GetTempPathA(kRoom - 1, directory.GetBuffer(kRoom));
    directory.ReleaseBuffer();
    if (length == 0 || length >= static_cast<DWORD>(kRoom - 1))
        return Q7TempDirectory::NotFound;

    WCHAR wide[kRoom];
    length = GetTempPathW(kRoom, wide);
    if (length == 0 || length >= static_cast<DWORD>(kRoom))
        return Q7TempDirectory::NotAnsi;
    if (NamesTheWideFolder(directory, wide))
        return Q7TempDirectory::Found;
    CStringA shortName;
    if (!ExactShortName(wide, shortName))
        return Q7TempDirectory::NotAnsi;
    directory = shortName;
    return Q7TempDirectory::Found;
}
