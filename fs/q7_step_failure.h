// What failed in a run of steps: the step, in words for the user, and the
// system's error number for it.
#pragma once

#include "platform.h"

struct Q7StepFailure
{
    const char* step = nullptr;
    DWORD error = ERROR_SUCCESS;

    // Records the failure; false, for the caller to return.
    bool Fail(const char* failedStep, DWORD failedError)
    {
        step = failedStep;
        error = failedError;
        return false;
    }
};
