// userenv: the machine's environment for a process of no user, from the
// script, expanded as userenv expands it.
#include "stand_in_state.h"

namespace standin {

// Replaces the machine's "name=value" entries. %SystemRoot% and %SystemDrive% in them are expanded
// only when a block is made.
void SetMachineEnvironment(const std::vector<std::string>& entries)
{
    TheMachine().machineEnvironment = entries;
}

void FailEnvironmentBlocks(bool fail)
{
    TheMachine().failEnvironmentBlocks = fail;
}

} // namespace standin

// The library's functions, reached through GetProcAddress only: the
// framework's forwarders take their names.
namespace standin::userenv {

namespace {

// userenv takes these two from the calling process.
std::u16string Expanded(std::u16string text)
{
    // Values come from the launcher's environment, not the machine's, and a variable it lacks
    // expands to nothing. With SystemRoot=C:\Windows, "TEMP=%SystemRoot%\TEMP" becomes
    // "TEMP=C:\Windows\TEMP".
    for (const std::u16string name : {u"SystemRoot", u"SystemDrive"}) {
        const std::u16string* entry = FindVariable(TheMachine().launcherEnvironment, name);
        // substr skips the name and its '=' to leave the value. The reference itself is matched
        // with its case as written.
        std::u16string value = entry != nullptr ? entry->substr(name.size() + 1) : u"";
        std::u16string reference = u"%" + name + u"%";
        for (size_t at; (at = text.find(reference)) != std::u16string::npos;)
            text.replace(at, reference.size(), value);
    }
    return text;
}

} // namespace

BOOL CreateEnvironmentBlock(LPVOID* environment, HANDLE token, BOOL inherit)
{
    // The fault check comes before the log line, so an injected failure adds no
    // CreateEnvironmentBlock line of its own.
    if (Injected("CreateEnvironmentBlock"))
        return FALSE;
    Machine& machine = TheMachine();
    bool made = !machine.failEnvironmentBlocks;
    Record(std::string("CreateEnvironmentBlock(") + (token == nullptr ? "no token" : "token") + ", " +
           (inherit ? "inherit" : "no inherit") + ") -> " + (made ? "environment" : "failed"));
    if (!made) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::u16string block;
    for (const std::string& entry : machine.machineEnvironment)
        block += Expanded(Utf16(entry)) + u'\0';
    // Each entry ends in a NUL, and a second NUL ends the block. The block is kept in a std::list,
    // so its buffer's address, which is the pointer handed out, stays put while other blocks come
    // and go.
    block += u'\0';
    *environment = machine.environmentBlocks.emplace_back(block).data();
    return TRUE;
}

BOOL DestroyEnvironmentBlock(LPVOID environment)
{
    std::list<std::u16string>& blocks = TheMachine().environmentBlocks;
    // Blocks are found by address. A pointer never handed out logs "unknown" and fails without a
    // fault check, while an injected fault leaves the block listed.
    for (auto block = blocks.begin(); block != blocks.end(); ++block)
        if (block->data() == environment) {
            Record("DestroyEnvironmentBlock(environment)");
            if (Injected("DestroyEnvironmentBlock"))
                return FALSE;
            blocks.erase(block);
            return TRUE;
        }
    Record("DestroyEnvironmentBlock(unknown)");
    return FALSE;
}

} // namespace standin::userenv

namespace standin {

// Built once; maps both names to their functions.
const ExportTable& UserenvExports()
{
    static const ExportTable exports = {
        {"CreateEnvironmentBlock", Exported(&userenv::CreateEnvironmentBlock)},
        {"DestroyEnvironmentBlock", Exported(&userenv::DestroyEnvironmentBlock)},
    };
    return exports;
}

} // namespace standin
