#include <windows.h>

#include <cstdio>
#include <string>

#include "commands.h"

// Starts a program in its own folder, as the shell does, waits for it to
// end, and prints the milliseconds from the start request to its end by the
// performance counter, and its exit code. Timed from inside Windows, the
// figure holds none of the Unix side's waiting.
int TimeProgram(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return 2;
    std::string commandLine = "\"" + args[0] + "\"";
    std::string folder = args[0].substr(0, args[0].find_last_of('\\'));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        std::printf("failed %lu\n", GetLastError());
        return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    QueryPerformanceCounter(&end);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::printf("%.3f %lu\n", 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart,
                exitCode);
    return 0;
}
