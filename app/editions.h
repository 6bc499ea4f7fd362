// The two editions the launcher sets up. Their constants come from
// app/editions.json, through a header the build generates, and the build
// checks each package it embeds against the same file, so a package and
// its constants change together.
#pragma once

#include "platform.h"
#include "resource.h"

struct EditionConstants
{
    UINT packageResource;
    const char* productCode;
    const char* polishUpgradeCode; // the Polish edition's, which this launcher must not touch
};

const EditionConstants kEdition64 = {IDR_PACKAGE_X64, QUENFOLD_EDITION_X64_PRODUCT_CODE,
                                     QUENFOLD_EDITION_X64_POLISH_UPGRADE_CODE};
const EditionConstants kEdition32 = {IDR_PACKAGE_X86, QUENFOLD_EDITION_X86_PRODUCT_CODE,
                                     QUENFOLD_EDITION_X86_POLISH_UPGRADE_CODE};
