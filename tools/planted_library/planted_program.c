/* A program planted beside the launcher under the name of one it might
   start (msiexec.exe, say). Started, it leaves a mark beside itself. */
#include "leave_mark.h"

void WINAPI PlantedProgramStart(void)
{
    LeaveMarkBeside(NULL);
    /* Ended here: no run time returns the entry point's value for us. */
    ExitProcess(0);
}
