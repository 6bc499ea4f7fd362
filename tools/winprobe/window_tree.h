#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What user32 tells of a window and its children, read from any process.
struct ChildWindow
{
    std::string className;
    std::string text;
    int id;
    LONG style;
    HWND window;
};

std::string WindowText(HWND window);
std::string ClassName(HWND window);
// A visible window of another process than this one.
bool IsForeignAndVisible(HWND window);
// All descendants of the window, in the order Windows enumerates them.
std::vector<ChildWindow> ChildWindows(HWND parent);
