/*
 * Small user32 readers shared by the winprobe commands: a window's text and class, whether it
 * belongs to another process and is visible, and a snapshot of all its descendants.
 */
#include "window_tree.h"

namespace {

BOOL CALLBACK CollectChild(HWND window, LPARAM children)
{
    reinterpret_cast<std::vector<ChildWindow>*>(children)->push_back(ChildWindow{
        ClassName(window), WindowText(window), GetDlgCtrlID(window), GetWindowLongA(window, GWL_STYLE), window});
    return TRUE;
}

} // namespace

std::string WindowText(HWND window)
{
    int length = GetWindowTextLengthA(window);
    // One extra byte for the terminator GetWindowTextA writes, trimmed after the read to the
    // length reported before it.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string ClassName(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

bool IsForeignAndVisible(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process != GetCurrentProcessId() && IsWindowVisible(window);
}

std::vector<ChildWindow> ChildWindows(HWND parent)
{
    std::vector<ChildWindow> children;
    // EnumChildWindows also visits children of children, so nested controls are included.
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}
