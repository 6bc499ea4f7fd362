#include <windows.h>

#include <cstdio>

#include "commands.h"
#include "json_text.h"
#include "window_tree.h"

namespace {

BOOL CALLBACK CollectForeignWindow(HWND window, LPARAM windows)
{
    if (IsForeignAndVisible(window))
        reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

} // namespace

// Every visible top-level window of other processes, one JSON object a line,
// with the texts of its visible controls: what a user would see on the screen.
int ListWindows(const std::vector<std::string>& args)
{
    if (!args.empty())
        return 2;
    std::vector<HWND> windows;
    EnumWindows(CollectForeignWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        std::string texts;
        for (const ChildWindow& child : ChildWindows(window))
            if (IsWindowVisible(child.window))
                texts += (texts.empty() ? "" : ", ") + JsonText(child.text);
        std::printf("{\"pid\": %lu, \"class\": %s, \"title\": %s, \"texts\": [%s]}\n", process,
                    JsonText(ClassName(window)).c_str(), JsonText(WindowText(window)).c_str(), texts.c_str());
    }
    return 0;
}
