#pragma once

#include "afx_string.h"
#include "q7_step_failure.h"

// "<step> failed with error <number>: <the system's text for it>", in the
// system's language, with the step's subject for the text's %1; without
// the text when the system has none.
CStringA DescribeStepFailure(const Q7StepFailure& failure);
