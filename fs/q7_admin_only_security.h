// The security of a folder that the user's unelevated programs can neither
// change nor fill: see kQ7AdminOnlySecurity.
#pragma once

#include "platform.h"

// Owner Administrators, so that no other account has an owner's right to
// rewrite the DACL; a protected DACL, so that nothing is inherited from the
// parent folder (where any user may create things); full control for SYSTEM
// and Administrators, passed on to every file and folder inside; nothing for
// anyone else.
extern const char kQ7AdminOnlySecurity[];

// Owns the descriptor made from that text and the attributes that carry it
// to a creation call.
class Q7AdminOnlySecurity
{
public:
    Q7AdminOnlySecurity();
    virtual ~Q7AdminOnlySecurity();

    Q7AdminOnlySecurity(const Q7AdminOnlySecurity&) = delete;
    Q7AdminOnlySecurity& operator=(const Q7AdminOnlySecurity&) = delete;

    // Null when the system could not make the descriptor: then nothing may
    // be created, since it would fall back to the parent's security.
    LPSECURITY_ATTRIBUTES Attributes();

private:
    PSECURITY_DESCRIPTOR m_descriptor;
    SECURITY_ATTRIBUTES m_attributes;
};
