#include "system_library.h"

#include "dll_search.h"

FARPROC AfxSystemLibrary::Address(const char* name)
{
    if (!m_loadTried) {
        m_loadTried = true;
        m_module = AfxLoadSystemLibrary(m_fileName);
    }
    // The load is tried once: each later call that fails for want of the
    // library says so itself, not with whatever error came last.
    if (m_module == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    FARPROC found = GetProcAddress(m_module, name);
    if (found == nullptr)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return found;
}
