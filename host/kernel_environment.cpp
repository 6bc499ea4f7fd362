// The launcher's own environment variables, as the script set them.
#include "stand_in_state.h"

namespace standin {

namespace {

// Only ASCII letters are folded; any other code unit must match exactly.
char16_t FoldedUpper(char16_t ch)
{
    return ch >= 'a' && ch <= 'z' ? static_cast<char16_t>(ch - 'a' + 'A') : ch;
}

// Matches an entry only where '=' follows the name: for PATH, Path=x matches and PATHEXT=x does
// not, since entry[4] is 'E'.
bool SameName(const std::u16string& entry, const std::u16string& name)
{
    if (entry.size() <= name.size() || entry[name.size()] != '=')
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (FoldedUpper(entry[i]) != FoldedUpper(name[i]))
            return false;
    return true;
}

} // namespace

// Replaces the whole environment, each entry turned from UTF-8 to UTF-16.
void SetLauncherEnvironment(const std::vector<std::string>& entries)
{
    TheMachine().launcherEnvironment.clear();
    for (const std::string& entry : entries)
        TheMachine().launcherEnvironment.push_back(Utf16(entry));
}

// The first match wins; the pointer points into the vector and lasts until the vector changes.
const std::u16string* FindVariable(const std::vector<std::u16string>& environment, const std::u16string& name)
{
    for (const std::u16string& entry : environment)
        if (SameName(entry, name))
            return &entry;
    return nullptr;
}

} // namespace standin

using namespace standin;

// Like Windows: the length without the NUL when the value fits, else the
// room it needs with the NUL; 0 for a variable that is not there.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    if (Injected("GetEnvironmentVariableW"))
        return 0;
    const std::u16string* entry = FindVariable(TheMachine().launcherEnvironment, name);
    // The value starts after the name and its '='.
    std::u16string value = entry != nullptr ? entry->substr(std::char_traits<char16_t>::length(name) + 1) : u"";
    DWORD answer = 0;
    // Value abc needs 4 with the NUL: size 3 answers 4 and copies nothing, size 4 copies and
    // answers 3; no last error is set when room is short.
    if (entry == nullptr) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
    } else if (value.size() + 1 > size) {
        answer = static_cast<DWORD>(value.size() + 1);
    } else {
        std::copy(value.c_str(), value.c_str() + value.size() + 1, buffer);
        answer = static_cast<DWORD>(value.size());
    }
    Record("GetEnvironmentVariableW(" + Quote(Utf8(name).c_str()) + ", " + std::to_string(size) + ") -> " +
           std::to_string(answer));
    return answer;
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value)
{
    if (Injected("SetEnvironmentVariableW"))
        return FALSE;
    Record("SetEnvironmentVariableW(" + Quote(Utf8(name).c_str()) + ", " + Quote(Utf8(value).c_str()) + ")");
    std::vector<std::u16string>& environment = TheMachine().launcherEnvironment;
    const std::u16string* entry = FindVariable(environment, name);
    std::u16string set = std::u16string(name) + u"=" + value;
    // The index comes from the pointer's place in the vector. The entry keeps its place, but its
    // name takes the spelling given, so setting path rewrites Path=x as path=... .
    if (entry != nullptr)
        environment[static_cast<size_t>(entry - environment.data())] = set;
    else
        environment.push_back(set);
    return TRUE;
}
