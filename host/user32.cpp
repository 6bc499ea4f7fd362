#include <string.h>

#include "stand_in_state.h"

namespace standin {

std::vector<ShownBox> Boxes()
{
    return TheMachine().boxes;
}

} // namespace standin

// The library's functions, reached through GetProcAddress only: the
// framework's forwarders take their names.
namespace standin::user32 {

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    Record("MessageBoxA(" + std::string(owner == nullptr ? "null" : "owner") + ", " + Quote(text) + ", " +
           Quote(caption) + ", " + Hex(type) + ")");
    // A box that fails is not shown.
    if (Injected("MessageBoxA"))
        return 0;
    TheMachine().boxes.push_back(ShownBox{text != nullptr ? text : "", caption != nullptr ? caption : ""});
    return IDOK;
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferMax)
{
    Record("LoadStringA(" + std::string(module == Module() ? "module" : "other") + ", " + std::to_string(id) + ")");
    if (Injected("LoadStringA"))
        return 0;
    auto found = TheMachine().strings.find(id);
    if (module != Module() || found == TheMachine().strings.end() || bufferMax <= 0)
        return 0;
    // Like Windows: cut to the buffer, always terminated.
    size_t copied = found->second.size() < static_cast<size_t>(bufferMax) ? found->second.size() : bufferMax - 1;
    memcpy(buffer, found->second.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

LPSTR CharNextA(LPCSTR text)
{
    return const_cast<LPSTR>(*text != '\0' ? text + 1 : text);
}

} // namespace standin::user32

namespace standin {

const ExportTable& User32Exports()
{
    static const ExportTable exports = {
        {"MessageBoxA", Exported(&user32::MessageBoxA)},
        {"LoadStringA", Exported(&user32::LoadStringA)},
        {"CharNextA", Exported(&user32::CharNextA)},
    };
    return exports;
}

} // namespace standin
