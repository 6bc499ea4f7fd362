// The executable's resources as a table that tests fill in.
#include "stand_in_state.h"

namespace standin {

namespace {

// An integer type becomes "#" and its number, so type 10 is keyed "#10" and AddResource must use
// that form; named types stay as given.
std::string TypeKey(const char* type)
{
    if (IS_INTRESOURCE(type))
        return "#" + std::to_string(reinterpret_cast<uintptr_t>(type));
    return type;
}

std::string LoadedName(const void* handle)
{
    return handle == nullptr ? "null" : "found";
}

// A null resource is not refused: it is noted for Misuses and the call goes on.
void CheckFound(const char* call, HRSRC resource)
{
    if (resource == nullptr)
        TheMachine().misuses.push_back(std::string(call) + " given no resource");
}

} // namespace

void AddResource(const std::string& type, unsigned id, const void* data, size_t size)
{
    // An earlier entry with the same type and id is replaced.
    TheMachine().resources[{type, id}] = Resource{data, size};
}

void RemoveResource(const std::string& type, unsigned id)
{
    TheMachine().resources.erase({type, id});
}

void AddString(unsigned id, const std::string& text)
{
    TheMachine().strings[id] = text;
}

std::vector<std::string> Misuses()
{
    return TheMachine().misuses;
}

} // namespace standin

using namespace standin;

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    if (Injected("FindResourceA"))
        return nullptr;
    HRSRC found = nullptr;
    // Only integer ids in this module are looked up; named resources and other modules always
    // miss.
    if (module == Module() && IS_INTRESOURCE(name)) {
        auto entry =
            TheMachine().resources.find({TypeKey(type), static_cast<unsigned>(reinterpret_cast<uintptr_t>(name))});
        if (entry != TheMachine().resources.end())
            found = reinterpret_cast<HRSRC>(&entry->second);
    }
    if (found == nullptr)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    Record("FindResourceA(" + std::string(module == Module() ? "module" : "other") + ", " + ResourceName(name) + ", " +
           ResourceName(type) + ") -> " + LoadedName(found));
    return found;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    CheckFound("LoadResource", resource);
    if (Injected("LoadResource"))
        return nullptr;
    Record("LoadResource(" + std::string(module == Module() ? "module" : "other") + ", " + LoadedName(resource) + ")");
    // The loaded handle is the resource handle itself.
    return resource;
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    CheckFound("SizeofResource", resource);
    if (Injected("SizeofResource"))
        return 0;
    DWORD size = resource != nullptr ? static_cast<DWORD>(reinterpret_cast<Resource*>(resource)->size) : 0;
    Record("SizeofResource(" + std::string(module == Module() ? "module" : "other") + ", " + LoadedName(resource) +
           ") -> " + std::to_string(size));
    return size;
}

LPVOID LockResource(HGLOBAL loaded)
{
    if (Injected("LockResource"))
        return nullptr;
    Record("LockResource(" + LoadedName(loaded) + ")");
    // Gives the pointer stored by AddResource, or null for a null handle.
    return loaded != nullptr ? const_cast<void*>(static_cast<Resource*>(loaded)->data) : nullptr;
}
