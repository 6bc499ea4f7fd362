// Resource ids, shared by the resource script and the launcher's code.
#pragma once

#include "edition_constants.h"

#define IDR_CAMPAIGN_TAG 10
#define IDR_PACKAGE_X64 QUENFOLD_EDITION_X64_RESOURCE
#define IDR_PACKAGE_X86 QUENFOLD_EDITION_X86_RESOURCE
#define IDI_LAUNCHER 130
#define IDS_OUTLOOK_NOT_FOUND 135
#define IDS_OUTLOOK_TRIAL 138
