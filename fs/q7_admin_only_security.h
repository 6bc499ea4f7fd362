// The security of a folder that the user's unelevated programs can neither
// change nor fill.
#pragma once

#include "platform.h"

// Owns that descriptor and the attributes that carry it to a creation call.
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
    // Why the system could not make it.
    DWORD Error() const { return m_error; }

private:
    PSECURITY_DESCRIPTOR m_descriptor;
    DWORD m_error;
    SECURITY_ATTRIBUTES m_attributes;
};
