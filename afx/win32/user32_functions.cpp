// The user32 functions the framework calls, forwarded to the system
// directory's user32.dll. Imported, it would be loaded with its
// dependencies before the DLL search is restricted.
#include "platform.h"
#include "system_library.h"

namespace {

AfxSystemLibrary g_user32("user32.dll");

typedef int(WINAPI MessageBoxFn)(HWND, LPCSTR, LPCSTR, UINT);
typedef int(WINAPI LoadStringFn)(HINSTANCE, UINT, LPSTR, int);
typedef LPSTR(WINAPI CharNextFn)(LPCSTR);

MessageBoxFn* g_messageBox = nullptr;
LoadStringFn* g_loadString = nullptr;
CharNextFn* g_charNext = nullptr;

} // namespace

// Without user32 no box can be shown and no string is found.
extern "C" int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    MessageBoxFn* call = g_user32.Find(g_messageBox, "MessageBoxA");
    return call != nullptr ? call(owner, text, caption, type) : 0;
}

extern "C" int WINAPI LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferMax)
{
    LoadStringFn* call = g_user32.Find(g_loadString, "LoadStringA");
    return call != nullptr ? call(module, id, buffer, bufferMax) : 0;
}

extern "C" LPSTR WINAPI CharNextA(LPCSTR text)
{
    CharNextFn* call = g_user32.Find(g_charNext, "CharNextA");
    if (call != nullptr)
        return call(text);
    return const_cast<LPSTR>(*text != '\0' ? text + 1 : text);
}
