/* A library planted beside the launcher under the name of one it might
   load. Loaded, its initialisation leaves a mark beside itself. */
#include "leave_mark.h"

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
        LeaveMarkBeside(self);
    return TRUE;
}
