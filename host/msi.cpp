// Windows Installer, answering from the script.
#include <string.h>

#include "stand_in_state.h"

namespace standin {

// Maps a component code to the state MsiLocateComponentA answers for it. A later call for the same
// code replaces the earlier state, and any state but INSTALLSTATE_UNKNOWN makes the lookup write a
// path.
void SetComponentState(const std::string& componentCode, INSTALLSTATE state)
{
    TheMachine().components[componentCode] = state;
}

void SetInstalledProducts(const std::vector<std::string>& productCodes)
{
    TheMachine().products = productCodes;
}

// Makes MsiEnumProductsA answer `status` at `index`, even where the list has a product there or
// has already ended.
void FailProductEnumerationAt(DWORD index, UINT status)
{
    TheMachine().productFailureIndex = index;
    TheMachine().productFailureStatus = status;
}

// Keeps one answer per upgrade code, given only for index 0. The status is returned as it stands,
// so a failing status still comes with the code copied.
void SetRelatedProduct(const std::string& upgradeCode, UINT status, const std::string& productCode)
{
    TheMachine().related[upgradeCode] = RelatedAnswer{status, productCode};
}

} // namespace standin

// The library's functions, reached through GetProcAddress only: the
// framework's forwarders take their names.
namespace standin::msi {

namespace {

// Room for a product code and its NUL, the least a caller must offer.
const size_t kCodeBuffer = 39;

const char kComponentPath[] = "C:\\Program Files\\Microsoft Office\\OUTLOOK.EXE";

} // namespace

INSTALLSTATE MsiLocateComponentA(LPCSTR component, LPSTR pathBuffer, DWORD* pathLength)
{
    // The buffer is checked over *pathLength + 1 bytes before anything is written, so a caller's
    // length of 1023 shows whether all 1024 bytes were cleared.
    Record("MsiLocateComponentA(" + Quote(component) + ", " + BufferState(pathBuffer, *pathLength + 1) + ", " +
           std::to_string(*pathLength) + ")");
    if (const FailureForm* fault = Injected("MsiLocateComponentA"))
        return static_cast<INSTALLSTATE>(fault->error);
    // A component never set reads as INSTALLSTATE_UNKNOWN and leaves the buffer and the length
    // untouched.
    auto found = TheMachine().components.find(component);
    INSTALLSTATE state = found != TheMachine().components.end() ? found->second : INSTALLSTATE_UNKNOWN;
    if (state != INSTALLSTATE_UNKNOWN) {
        // Leave a path behind, as Windows Installer does, so that a caller
        // that does not clear the buffer shows in the log.
        size_t copied = strlen(kComponentPath) < *pathLength ? strlen(kComponentPath) : *pathLength - 1;
        // The path goes whole when it is shorter than *pathLength, else it is cut to *pathLength -
        // 1 characters; the length is then set to the characters copied, not counting the NUL.
        memcpy(pathBuffer, kComponentPath, copied);
        pathBuffer[copied] = '\0';
        *pathLength = static_cast<DWORD>(copied);
    }
    return state;
}

UINT MsiEnumRelatedProductsA(LPCSTR upgradeCode, DWORD reserved, DWORD productIndex, LPSTR productBuffer)
{
    Record("MsiEnumRelatedProductsA(" + Quote(upgradeCode) + ", " + std::to_string(reserved) + ", " +
           std::to_string(productIndex) + ", " + BufferState(productBuffer, 64) + ")");
    if (const FailureForm* fault = Injected("MsiEnumRelatedProductsA"))
        return fault->error;
    auto found = TheMachine().related.find(upgradeCode);
    if (found == TheMachine().related.end() || productIndex != 0)
        return ERROR_NO_MORE_ITEMS;
    // strncpy fills up to 39 bytes, padding with zeros, and the terminator at byte 38 cuts a
    // longer code to 38 characters.
    strncpy(productBuffer, found->second.productCode.c_str(), kCodeBuffer);
    productBuffer[kCodeBuffer - 1] = '\0';
    return found->second.status;
}

UINT MsiEnumProductsA(DWORD productIndex, LPSTR productBuffer)
{
    Record("MsiEnumProductsA(" + std::to_string(productIndex) + ")");
    if (const FailureForm* fault = Injected("MsiEnumProductsA"))
        return fault->error;
    const Machine& machine = TheMachine();
    // The failure index is tested before the end of the list, so a failure set at 2 ends a walk of
    // three products on its status.
    if (productIndex == machine.productFailureIndex)
        return machine.productFailureStatus;
    if (productIndex >= machine.products.size())
        return ERROR_NO_MORE_ITEMS;
    strncpy(productBuffer, machine.products[productIndex].c_str(), kCodeBuffer);
    productBuffer[kCodeBuffer - 1] = '\0';
    return ERROR_SUCCESS;
}

} // namespace standin::msi

namespace standin {

// Built once, on first call; each name maps to the function's address as GetProcAddress would hand
// it out.
const ExportTable& MsiExports()
{
    static const ExportTable exports = {
        {"MsiLocateComponentA", Exported(&msi::MsiLocateComponentA)},
        {"MsiEnumRelatedProductsA", Exported(&msi::MsiEnumRelatedProductsA)},
        {"MsiEnumProductsA", Exported(&msi::MsiEnumProductsA)},
    };
    return exports;
}

} // namespace standin
