/*
 * Dispatches winprobe's command line: the first argument names a command, the remaining ones go to
 * that command's function, and its return value becomes the exit code.
 */
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "commands.h"

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        char narrow[4096];
        // Arguments are converted to the ANSI code page, the form the commands pass on to the
        // A-suffixed calls.
        WideCharToMultiByte(CP_ACP, 0, argv[i], -1, narrow, sizeof narrow, nullptr, nullptr);
        args.push_back(narrow);
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: winprobe box|products|component|related|locale|hold|time|windows|swap ...\n");
        return 2;
    }
    std::string command = args.front();
    args.erase(args.begin());
    if (command == "box")
        return ReadMessageBox(args);
    if (command == "products")
        return ListProducts(args);
    if (command == "component")
        return LocateComponent(args);
    if (command == "related")
        return RelatedProducts(args);
    if (command == "locale")
        return ShowLocale(args);
    if (command == "hold")
        return HoldFile(args);
    if (command == "time")
        return TimeProgram(args);
    if (command == "windows")
        return ListWindows(args);
    if (command == "swap")
        return SwapFile(args);
    // An unknown command exits with 2, as does a missing command or wrong usage within a command.
    std::fprintf(stderr, "winprobe: unknown command %s\n", command.c_str());
    return 2;
}
