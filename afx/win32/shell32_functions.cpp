// The shell function the application calls, forwarded to the system
// directory's shell32.dll. Imported, it would pull in libraries such as
// shcore.dll from the executable's folder before the DLL search is
// restricted.
#include <windows.h>
#include <shellapi.h>

#include "system_library.h"

namespace {

AfxSystemLibrary g_shell32("shell32.dll");

typedef HINSTANCE(WINAPI ShellExecuteFn)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);

ShellExecuteFn* g_shellExecute = nullptr;

} // namespace

// Without the shell, nothing is started: the shell's own "DLL not found".
extern "C" HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                          INT showCommand)
{
    ShellExecuteFn* call = g_shell32.Find(g_shellExecute, "ShellExecuteA");
    if (call == nullptr)
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
    return call(owner, verb, file, parameters, directory, showCommand);
}
