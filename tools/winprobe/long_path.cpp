/*
 * Converts its single argument from the ANSI code page to UTF-16, expands it to its long form and
 * prints it in UTF-8; exit code 2 for a wrong argument count, 1 for any failed step.
 */
#include <windows.h>

#include <cstdio>

#include "commands.h"

// The long form of a path (an 8.3 short path, say), in UTF-8.
int ShowLongPath(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return 2;
    wchar_t path[MAX_PATH * 4], longPath[MAX_PATH * 4];
    char utf8[MAX_PATH * 16];
    if (MultiByteToWideChar(CP_ACP, 0, args[0].c_str(), -1, path, MAX_PATH * 4) == 0)
        return 1;
    DWORD length = GetLongPathNameW(path, longPath, MAX_PATH * 4);
    if (length == 0 || length >= MAX_PATH * 4)
        return 1;
    if (WideCharToMultiByte(CP_UTF8, 0, longPath, -1, utf8, sizeof utf8, nullptr, nullptr) == 0)
        return 1;
    std::printf("%s\n", utf8);
    return 0;
}
