/*
 * Works out the title that message boxes are captioned with: the string resource if the resource
 * module has it, else the module's file name with its directory and extension cut off. Both
 * readers ask again with twice the room until the answer fits. An answer that fills the whole room
 * may have been cut short, so it counts as not fitting.
 */
#include "afxwin.h"

namespace {

const UINT kAppTitleStringId = 0xE000;
// For a module whose name cannot be read: a box is never without caption.
const char kUnnamedAppTitle[] = "Setup";

// The module's full file name, however long.
CStringA ModuleFileName(HINSTANCE module)
{
    CStringA name;
    for (DWORD room = 260;; room *= 2) {
        DWORD length = GetModuleFileNameA(module, name.GetBuffer(static_cast<int>(room)), room);
        if (length < room) {
            name.ReleaseBuffer(static_cast<int>(length));
            return name;
        }
    }
}

} // namespace

CStringA AfxLoadString(UINT id)
{
    CStringA text;
    for (int room = 256;; room *= 2) {
        // The buffer holds room characters plus a terminator, so room+1 is offered. LoadStringA
        // then returns at most room, and a full room means a retry: a 300-character string gives
        // 256, then fits in 512.
        int length = LoadStringA(AfxGetResourceHandle(), id, text.GetBuffer(room), room + 1);
        if (length < room) {
            // A missing string makes LoadStringA return zero, which yields an empty text.
            text.ReleaseBuffer(length > 0 ? length : 0);
            return text;
        }
    }
}

CStringA AfxDeriveAppTitle(HINSTANCE module)
{
    CStringA title = AfxLoadString(kAppTitleStringId);
    if (!title.IsEmpty())
        return title;

    CStringA path = ModuleFileName(module);
    const char* name = path.GetString();
    const char* extension = nullptr;
    // CharNextA steps over whole multibyte characters, so a trail byte that equals '\\' is never
    // taken as a separator.
    for (const char* p = path.GetString(); *p != '\0'; p = CharNextA(p)) {
        if (*p == '\\' || *p == '/' || *p == ':') {
            name = p + 1;
            // A dot seen before the last separator belongs to a folder name and must not count as
            // the extension.
            extension = nullptr;
        } else if (*p == '.') {
            extension = p;
        }
    }
    CStringA result(name);
    if (extension != nullptr)
        result.ReleaseBuffer(static_cast<int>(extension - name));
    return result.IsEmpty() ? CStringA(kUnnamedAppTitle) : result;
}
