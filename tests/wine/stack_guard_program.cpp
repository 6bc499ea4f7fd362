// Built like the launcher (its framework layer, entry point and flags):
// prints the stack guard as static initialisation and WinMain see it, and
// given a command line with "overflow", copies it into a protected buffer
// of eight bytes.
#include <windows.h>

#include <stdint.h>
#include <string.h>

extern "C" uintptr_t __stack_chk_guard;

namespace {

void Print(const char* text)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(strlen(text)), &written, nullptr);
}

void PrintGuard(const char* when, uintptr_t guard)
{
    char line[32] = {};
    strcpy(line, when);
    char* digit = line + strlen(line);
    for (int shift = 28; shift >= 0; shift -= 4)
        *digit++ = "0123456789abcdef"[(guard >> shift) & 0xF];
    *digit = '\n';
    Print(line);
}

struct StaticInitialisation
{
    uintptr_t guard = __stack_chk_guard;
} g_atStart;

__attribute__((noinline)) void CopyInto8Bytes(const char* text)
{
    char buffer[8];
    strcpy(buffer, text);
    Print(buffer);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    PrintGuard("static ", g_atStart.guard);
    PrintGuard("winmain ", __stack_chk_guard);
    if (strstr(commandLine, "overflow") != nullptr) {
        Print("overflowing\n");
        CopyInto8Bytes(commandLine);
        Print("returned\n");
    }
    return 0;
}
