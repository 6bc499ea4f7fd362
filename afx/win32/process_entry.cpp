// The executable's entry point and the stack protector's guard. The guard
// is seeded here, before the C run time's start-up and static
// initialisation enter any protected function, from values that need no
// library beyond kernel32: the usual support library would load the crypto
// libraries for it, before the DLL search is restricted.
#include <windows.h>

#include <stdint.h>

namespace {

// Never the seeded value: a guard still holding it was not seeded.
const uintptr_t kUnseededGuard = 0x2B992DDFu;

__attribute__((no_stack_protector)) uintptr_t SeedFromTheMoment()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uintptr_t seed = now.dwLowDateTime ^ now.dwHighDateTime;
    seed ^= GetCurrentProcessId() << 16;
    seed ^= GetCurrentThreadId();
    seed ^= GetTickCount() << 8;
    seed ^= counter.LowPart ^ static_cast<uintptr_t>(counter.HighPart);
    seed ^= reinterpret_cast<uintptr_t>(&now); // the stack's place, moved by ASLR
    if (seed == 0 || seed == kUnseededGuard)
        seed = kUnseededGuard + 1;
    return seed;
}

} // namespace

extern "C" {

uintptr_t __stack_chk_guard = kUnseededGuard;

// A smashed stack: end at once, touching nothing that the overflow may
// have changed, with the status Windows uses for it.
[[noreturn]] void __stack_chk_fail()
{
    for (;;)
        TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
}

int WinMainCRTStartup();

__attribute__((no_stack_protector)) int AfxProcessEntry()
{
    __stack_chk_guard = SeedFromTheMoment();
    return WinMainCRTStartup();
}

} // extern "C"
