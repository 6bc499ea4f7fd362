#pragma once

#include "environment_block.h"
#include "q7_step_failure.h"

// The environment the elevated installer is started with: the machine's
// variables, as Windows gives them to a process of no particular user;
// windir and SystemRoot the Windows folder as the kernel names it; TEMP
// and TMP the package's own folder; and of the launcher's own environment
// only the variables that name the user and the user's folders. Nothing
// else reaches it: the user's unelevated programs can set the user's
// variables, and the installer runs the package's code with administrator
// rights. False when the block could not be built, with the step that
// failed.
bool Q7BuildInstallerEnvironment(LPCSTR packageFolder, Q7EnvironmentBlock& block, Q7StepFailure& failure);
