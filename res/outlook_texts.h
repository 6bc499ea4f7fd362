// The two Outlook messages: in the string table, and built into the code
// for a string table that cannot be read.
#pragma once

#define QUENFOLD_TEXT_OUTLOOK_NOT_FOUND                                                                                \
    "Microsoft Outlook not detected. This application requires Microsoft Outlook 2000, XP, 2003, 2007 or 2010 for "    \
    "proper operation.\n\nInstall Microsoft Outlook and retry."
#define QUENFOLD_TEXT_OUTLOOK_TRIAL                                                                                    \
    "The Installer detected Microsoft Outlook Trial version. This application requires Microsoft Outlook 2000, XP, "   \
    "2003, 2007 or 2010 full version for proper operation.\n\nInstall Microsoft Outlook full version and retry."
