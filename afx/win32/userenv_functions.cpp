// The userenv functions the application calls, forwarded to the system
// directory's userenv.dll: the machine's environment for the installer.
#include "platform.h"
#include "system_library.h"

namespace {

AfxSystemLibrary g_userenv("userenv.dll");

typedef BOOL(WINAPI CreateBlockFn)(LPVOID*, HANDLE, BOOL);
typedef BOOL(WINAPI DestroyBlockFn)(LPVOID);

CreateBlockFn* g_createBlock = nullptr;
DestroyBlockFn* g_destroyBlock = nullptr;

} // namespace

// Without userenv there is no block, and no installer is started; nor is
// a block made that could not be given back.
extern "C" BOOL WINAPI CreateEnvironmentBlock(LPVOID* environment, HANDLE token, BOOL inherit)
{
    CreateBlockFn* call = g_userenv.Find(g_createBlock, "CreateEnvironmentBlock");
    if (call == nullptr || g_userenv.Find(g_destroyBlock, "DestroyEnvironmentBlock") == nullptr)
        return FALSE;
    return call(environment, token, inherit);
}

extern "C" BOOL WINAPI DestroyEnvironmentBlock(LPVOID environment)
{
    DestroyBlockFn* call = g_userenv.Find(g_destroyBlock, "DestroyEnvironmentBlock");
    return call != nullptr ? call(environment) : FALSE;
}
