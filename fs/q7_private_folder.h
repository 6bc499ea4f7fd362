// A new folder of one run, out of reach of the user's unelevated programs.
#pragma once

#include "afx_string.h"
#include "q7_step_failure.h"

// Creates a folder in parent, named with 128 bits from the system's random
// number generator so that no other user can guess the name, in one call
// together with the admin-only security. A name that exists belongs to
// someone else: another is tried, a few times, and what exists is never
// opened, changed or removed. On success folder holds the new folder's
// path; false when none was created, with the step that failed.
bool Q7CreatePrivateFolder(const CStringA& parent, CStringA& folder, Q7StepFailure& failure);
