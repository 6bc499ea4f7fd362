/* Resource ids of the floor program: the launcher's. */
#include "edition_constants.h"
#define FLOOR_PACKAGE_X64 QUENFOLD_EDITION_X64_RESOURCE
#define FLOOR_PACKAGE_X86 QUENFOLD_EDITION_X86_RESOURCE
#define FLOOR_OUTLOOK_NOT_FOUND 135
#define FLOOR_OUTLOOK_TRIAL 138
