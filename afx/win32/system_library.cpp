#include "system_library.h"

#include "dll_search.h"

FARPROC AfxSystemLibrary::Address(const char* name)
{
    if (!m_loadTried) {
        m_loadTried = true;
        m_module = AfxLoadSystemLibrary(m_fileName);
    }
    return m_module != nullptr ? GetProcAddress(m_module, name) : nullptr;
}
