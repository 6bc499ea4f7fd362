// What failed in a run of steps: the step, in words for the user, and the
// system's error number for it.
#pragma once

#include "afx_string.h"
#include "platform.h"

struct Q7StepFailure
{
    const char* step = nullptr;
    DWORD error = ERROR_SUCCESS;
    CStringA subject; // what the system's text calls %1; empty: not known

    // Records the failure; false, for the caller to return.
    bool Fail(const char* failedStep, DWORD failedError, const char* failedSubject = nullptr)
    {
        step = failedStep;
        error = failedError;
        subject = failedSubject;
        return false;
    }
};
