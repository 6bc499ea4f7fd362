#include "q7_admin_only_security.h"

namespace {

// Owner Administrators, so that no other account has an owner's right to
// rewrite the DACL; a protected DACL, so that nothing is inherited from the
// parent folder (where any user may create things); full control for SYSTEM
// and Administrators, passed on to every file and folder inside; nothing for
// anyone else.
const char kAdminOnlySecurity[] = "O:BAG:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

} // namespace

Q7AdminOnlySecurity::Q7AdminOnlySecurity() : m_descriptor(nullptr), m_error(ERROR_SUCCESS), m_attributes()
{
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kAdminOnlySecurity, SDDL_REVISION_1, &m_descriptor,
                                                              nullptr)) {
        m_error = GetLastError();
        m_descriptor = nullptr;
    }
    m_attributes.nLength = sizeof m_attributes;
    m_attributes.lpSecurityDescriptor = m_descriptor;
    m_attributes.bInheritHandle = FALSE;
}

Q7AdminOnlySecurity::~Q7AdminOnlySecurity()
{
    if (m_descriptor != nullptr)
        LocalFree(m_descriptor);
}

LPSECURITY_ATTRIBUTES Q7AdminOnlySecurity::Attributes()
{
    return m_descriptor != nullptr ? &m_attributes : nullptr;
}
