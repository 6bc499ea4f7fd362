#include "q7_admin_only_security.h"

const char kQ7AdminOnlySecurity[] = "O:BAG:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

Q7AdminOnlySecurity::Q7AdminOnlySecurity() : m_descriptor(nullptr), m_attributes()
{
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kQ7AdminOnlySecurity, SDDL_REVISION_1, &m_descriptor,
                                                              nullptr))
        m_descriptor = nullptr;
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
