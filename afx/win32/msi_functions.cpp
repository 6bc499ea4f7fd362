// The Windows Installer functions the application calls, forwarded to the
// system directory's msi.dll.
#include "platform.h"
#include "system_library.h"

namespace {

AfxSystemLibrary g_msi("msi.dll");

typedef INSTALLSTATE(WINAPI LocateComponentFn)(LPCSTR, LPSTR, DWORD*);
typedef UINT(WINAPI EnumRelatedProductsFn)(LPCSTR, DWORD, DWORD, LPSTR);
typedef UINT(WINAPI EnumProductsFn)(DWORD, LPSTR);

// Each pointer is filled by its first successful Find and then reused. A pointer that is still
// null is looked up again on the next call, but the library load itself is tried only once.
LocateComponentFn* g_locateComponent = nullptr;
EnumRelatedProductsFn* g_enumRelatedProducts = nullptr;
EnumProductsFn* g_enumProducts = nullptr;

} // namespace

// Reachability is judged by the component lookup alone, and asking also caches that lookup for the
// forwarder below.
bool AfxWindowsInstallerReachable()
{
    return g_msi.Find(g_locateComponent, "MsiLocateComponentA") != nullptr;
}

// Without Windows Installer, no component is known and no product is found.
extern "C" INSTALLSTATE WINAPI MsiLocateComponentA(LPCSTR component, LPSTR pathBuffer, DWORD* pathLength)
{
    LocateComponentFn* call = g_msi.Find(g_locateComponent, "MsiLocateComponentA");
    return call != nullptr ? call(component, pathBuffer, pathLength) : INSTALLSTATE_UNKNOWN;
}

extern "C" UINT WINAPI MsiEnumRelatedProductsA(LPCSTR upgradeCode, DWORD reserved, DWORD index, LPSTR productBuffer)
{
    EnumRelatedProductsFn* call = g_msi.Find(g_enumRelatedProducts, "MsiEnumRelatedProductsA");
    // Without msi.dll an enumeration fails at index zero, so a loop that runs while ERROR_SUCCESS
    // comes back sees no products at all.
    return call != nullptr ? call(upgradeCode, reserved, index, productBuffer) : ERROR_MOD_NOT_FOUND;
}

extern "C" UINT WINAPI MsiEnumProductsA(DWORD index, LPSTR productBuffer)
{
    EnumProductsFn* call = g_msi.Find(g_enumProducts, "MsiEnumProductsA");
    return call != nullptr ? call(index, productBuffer) : ERROR_MOD_NOT_FOUND;
}
