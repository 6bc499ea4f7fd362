/*
 * Creates an empty file named after the module's path plus ".mark"; a null module means the
 * running program.
 */
#include "leave_mark.h"

void LeaveMarkBeside(HMODULE module)
{
    /* The eight spare characters hold ".mark" and its terminator. */
    char path[MAX_PATH + 8];
    DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    HANDLE mark;
    if (length == 0 || length >= MAX_PATH)
        return;
    lstrcpyA(path + length, ".mark");
    mark = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (mark != INVALID_HANDLE_VALUE)
        CloseHandle(mark);
}
