#include <stdio.h>
#include <unistd.h>

#include "stand_in_state.h"

namespace standin {

namespace {

std::vector<std::string> g_log;

} // namespace

Machine& TheMachine()
{
    static Machine machine;
    return machine;
}

HINSTANCE Module()
{
    // The address of a static byte serves as the module handle. It is the same on every call, so
    // LoadStringA can tell the launcher's module from any other.
    static char image;
    return reinterpret_cast<HINSTANCE>(&image);
}

void Reset()
{
    // Descriptors are closed first, because replacing the machine drops the handle map without
    // closing them.
    for (auto& open : TheMachine().handles)
        if (open.second.descriptor >= 0)
            ::close(open.second.descriptor);
    TheMachine() = Machine();
    g_log.clear();
    ResetHeap();
}

const std::vector<std::string>& Log()
{
    return g_log;
}

void ClearLog()
{
    g_log.clear();
}

void Record(const std::string& line)
{
    g_log.push_back(line);
}

std::string Quote(const char* text)
{
    if (text == nullptr)
        return "null";
    std::string quoted = "\"";
    // Newlines, quotes and carriage returns are escaped so that each call stays on one log line.
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n')
            quoted += "\\n";
        else if (*p == '"')
            quoted += "\\\"";
        else if (*p == '\r')
            quoted += "\\r";
        else
            quoted += *p;
    }
    return quoted + "\"";
}

std::string Hex(unsigned long value)
{
    char text[24];
    snprintf(text, sizeof text, "0x%lX", value);
    return text;
}

HANDLE OpenNewHandle(const std::string& kind, int descriptor)
{
    Machine& machine = TheMachine();
    // Numbers count up from 1 and are not reused until Reset, so a run's token is #1 and its file
    // is #2.
    intptr_t number = machine.nextHandle++;
    machine.handles[number] = OpenHandle{kind, descriptor};
    return reinterpret_cast<HANDLE>(number);
}

std::string HandleName(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE)
        return "INVALID_HANDLE_VALUE";
    intptr_t number = reinterpret_cast<intptr_t>(handle);
    auto found = TheMachine().handles.find(number);
    return (found != TheMachine().handles.end() ? found->second.kind : std::string("closed")) + "#" +
           std::to_string(number);
}

std::string ResourceName(const char* name)
{
    if (name == nullptr)
        return "null";
    // An integer id prints as "#129"; a name prints in quotes.
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return Quote(name);
}

std::string BufferState(const char* buffer, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        if (buffer[i] != '\0')
            return "dirty";
    return "zeroed";
}

} // namespace standin
