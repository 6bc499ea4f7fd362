#pragma once

#include "platform.h"

// Writes the resource of the given type and integer id, byte for byte and
// straight from the loaded image, to a new file at filePath. True only when
// a non-empty resource was found and written whole; a file it created but
// could not fill is deleted again.
bool ExtractResourceToFile(LPCSTR filePath, UINT resourceId, LPCSTR resourceType);
