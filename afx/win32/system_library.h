// A system library that the process does not import: loaded on first use,
// by its full path in the system directory, after the DLL search has been
// restricted. Its functions are reached through forwarders of the same
// name, so callers keep calling them as if they were imported.
#pragma once

#include "platform.h"

class AfxSystemLibrary
{
public:
    constexpr explicit AfxSystemLibrary(const char* fileName)
        : m_fileName(fileName), m_module(nullptr), m_loadTried(false)
    {
    }

    // The function's address, looked up once; null when the library or the
    // function is missing, with ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND
    // as the last error: the forwarders' own failures have no other.
    template <class Function> Function* Find(Function*& cache, const char* name)
    {
        if (cache == nullptr)
            cache = reinterpret_cast<Function*>(reinterpret_cast<void*>(Address(name)));
        return cache;
    }

private:
    FARPROC Address(const char* name);

    const char* m_fileName;
    HMODULE m_module;
    bool m_loadTried;
};
