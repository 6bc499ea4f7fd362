#pragma once

#include "platform.h"
#include "q7_step_failure.h"

enum ExtractOutcome
{
    ExtractWritten,        // the whole non-empty resource is in the new file
    ExtractNothingCreated, // no file was created
    ExtractFileIncomplete, // the new file exists, closed, without the whole resource
};

// Writes the resource of the given type and integer id, byte for byte and
// straight from the loaded image, to a new file at filePath. Whatever it
// created but could not fill is the caller's to remove; failure names the
// step that failed.
ExtractOutcome ExtractResourceToFile(LPCSTR filePath, UINT resourceId, LPCSTR resourceType, Q7StepFailure& failure);
