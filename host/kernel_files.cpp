// The kernel's file calls over real POSIX files on the stand-in's drive C:.
// Share modes and security cannot be enforced here; they are logged for the
// tests to compare.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "stand_in_state.h"

namespace standin {

void SetDriveC(const std::string& nativeRoot)
{
    TheMachine().driveC = nativeRoot;
}

// Any value other than ERROR_SUCCESS makes each later CreateDirectoryA fail with that error before
// mkdir is tried; passing ERROR_SUCCESS turns the refusal off again.
void RefuseDirectories(DWORD error)
{
    TheMachine().directoryRefusal = error;
}

// While set, WriteFile fails with ERROR_DISK_FULL and writes nothing, whatever handle it is given.
void FailWrites(bool fail)
{
    TheMachine().failWrites = fail;
}

// Caps the bytes one WriteFile call writes: a larger request writes only this many and reports
// that smaller count, and it can still return TRUE.
void LimitWrites(size_t bytes)
{
    TheMachine().writeLimit = bytes;
}

// A copy of the paths MoveFileExA queued for deletion, in the order they were queued; Restart
// empties the queue.
std::vector<std::string> PendingDeletions()
{
    return TheMachine().pendingDeletions;
}

// A copy of the folders CreateDirectoryA actually made, each with the security descriptor text it
// was given.
std::vector<MadeFolder> MadeFolders()
{
    return TheMachine().madeFolders;
}

// Removes the queued paths in queue order, then forgets all of them, whether or not each removal
// worked.
void Restart()
{
    for (const std::string& path : TheMachine().pendingDeletions) {
        std::string native = NativePath(path.c_str());
        struct stat info;
        // A path that is already gone is skipped quietly; stat also tells a folder from a file,
        // since each needs its own POSIX call.
        if (stat(native.c_str(), &info) != 0)
            continue;
        // rmdir leaves a folder that is not empty, as Windows does.
        if (S_ISDIR(info.st_mode))
            rmdir(native.c_str());
        else
            unlink(native.c_str());
    }
    // Cleared even when some removals failed, so a second Restart does nothing.
    TheMachine().pendingDeletions.clear();
}

// Counts only handles of kind "file", as CreateFileA makes them; process and thread handles are
// left out, and CreateProcessA logs this count.
int OpenFileCount()
{
    int count = 0;
    for (const auto& open : TheMachine().handles)
        count += open.second.kind == "file" ? 1 : 0;
    return count;
}

std::string NativePath(const std::string& nativeRoot, const std::string& windowsPath)
{
    std::string path(windowsPath);
    // Three characters are required, so "C:" alone or "C:x" is not taken as the drive root.
    bool onDriveC = path.size() >= 3 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' && path[2] == '\\';
    if (onDriveC)
        path = nativeRoot + "/" + path.substr(3);
    for (char& ch : path)
        if (ch == '\\')
            ch = '/';
    return path;
}

std::string NativePath(const char* windowsPath)
{
    const std::string& root = TheMachine().driveC;
    // Without the replacement an empty root would turn C:\App into /App, a path on the host's own
    // root.
    return NativePath(root.empty() ? std::string("/nonexistent-drive-c") : root, windowsPath);
}

} // namespace standin

using namespace standin;

namespace {

// GENERIC_READ alone gives O_RDONLY, read with write O_RDWR, and no read at all O_WRONLY.
// CREATE_NEW adds O_EXCL so the file must not exist, CREATE_ALWAYS truncates, OPEN_ALWAYS creates
// if missing; every other disposition adds nothing, so the file must already be there.
int OpenFlags(DWORD desiredAccess, DWORD creationDisposition)
{
    int flags =
        (desiredAccess & GENERIC_READ) != 0 ? ((desiredAccess & GENERIC_WRITE) != 0 ? O_RDWR : O_RDONLY) : O_WRONLY;
    switch (creationDisposition) {
    case CREATE_NEW:
        return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS:
        return flags | O_CREAT | O_TRUNC;
    case OPEN_ALWAYS:
        return flags | O_CREAT;
    default:
        return flags;
    }
}

// The Windows error for the POSIX one.
DWORD ErrorOf(int error)
{
    // ENOENT and ENOTDIR both mean some part of the path is missing or is not a folder; any errno
    // not listed becomes ERROR_ACCESS_DENIED.
    switch (error) {
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// Like Windows: a name missing from a folder that is there is "file not
// found", one in a folder that is not there "path not found".
DWORD MissingOrRefused(const char* windowsPath)
{
    // Reads errno, so it must run straight after the failed call; errors other than ENOENT go
    // through ErrorOf.
    if (errno != ENOENT)
        return ErrorOf(errno);
    std::string native = NativePath(windowsPath);
    struct stat parent;
    size_t slash = native.find_last_of('/');
    // For C:\Dir\x.txt the parent is the native .../Dir: if it exists and is a folder the answer
    // is ERROR_FILE_NOT_FOUND, otherwise ERROR_PATH_NOT_FOUND; a path with no slash counts as not
    // in a folder.
    bool inAFolder =
        slash != std::string::npos && stat(native.substr(0, slash).c_str(), &parent) == 0 && S_ISDIR(parent.st_mode);
    return inAFolder ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Only a known handle of kind "file" yields its descriptor; an unknown handle, or a process or
// thread handle, gives -1, which makes WriteFile fail.
int Descriptor(HANDLE handle)
{
    auto found = TheMachine().handles.find(reinterpret_cast<intptr_t>(handle));
    return found != TheMachine().handles.end() && found->second.kind == "file" ? found->second.descriptor : -1;
}

// Reads the last error, so on failure it must come after SetLastError; the log then shows "error"
// and that number.
std::string Outcome(BOOL done)
{
    return done ? "ok" : "error " + std::to_string(GetLastError());
}

// Like Windows: a file held open without FILE_SHARE_DELETE cannot be
// deleted.
bool HeldWithoutSharingDeletion(const std::string& nativePath)
{
    // One matching handle is enough; handles that share deletion never block it. Paths are
    // compared as text, so another spelling of the same file does not match.
    for (const auto& open : TheMachine().handles)
        if (open.second.kind == "file" && open.second.nativePath == nativePath &&
            (open.second.shareMode & FILE_SHARE_DELETE) == 0)
            return true;
    return false;
}

// A removal by the POSIX call, logged under the Windows one's name.
BOOL Remove(const char* call, LPCSTR path, int (*remove)(const char*))
{
    // "left on close": reported done, and still there.
    if (const FailureForm* fault = Injected(call)) {
        // A plain injected fault returns FALSE before anything is logged; a partial one logs ok
        // and returns TRUE without touching the file.
        if (!fault->partial)
            return FALSE;
        Record(std::string(call) + "(" + Quote(path) + ") -> ok");
        return TRUE;
    }
    std::string native = NativePath(path);
    // Checked before the POSIX call, since unlink succeeds on a file that is still open; a held
    // path gets ERROR_SHARING_VIOLATION and stays where it is.
    bool held = HeldWithoutSharingDeletion(native);
    // The call is rmdir for RemoveDirectoryA and unlink for DeleteFileA; errno is read only when
    // that call ran and failed.
    BOOL removed = !held && remove(native.c_str()) == 0;
    if (!removed)
        SetLastError(held ? ERROR_SHARING_VIOLATION : ErrorOf(errno));
    Record(std::string(call) + "(" + Quote(path) + ") -> " + Outcome(removed));
    return removed;
}

} // namespace

// Reports only folder or normal file; every other attribute of the host file is dropped. A failed
// stat sets the error through MissingOrRefused and returns INVALID_FILE_ATTRIBUTES, logged in hex.
DWORD GetFileAttributesA(LPCSTR fileName)
{
    // An injected fault returns before the call is logged.
    if (Injected("GetFileAttributesA"))
        return INVALID_FILE_ATTRIBUTES;
    struct stat info;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (stat(NativePath(fileName).c_str(), &info) == 0)
        attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    else
        SetLastError(MissingOrRefused(fileName));
    Record("GetFileAttributesA(" + Quote(fileName) + ") -> " + Hex(attributes));
    return attributes;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES security)
{
    if (Injected("CreateDirectoryA"))
        return FALSE;
    BOOL made = FALSE;
    // A set refusal comes first: mkdir is not tried and nothing is added to madeFolders.
    if (TheMachine().directoryRefusal != ERROR_SUCCESS)
        SetLastError(TheMachine().directoryRefusal);
    else if (mkdir(NativePath(pathName).c_str(), security != nullptr ? 0700 : 0755) == 0)
        made = TRUE;
    else
        SetLastError(ErrorOf(errno));
    // The descriptor text is taken even when the call failed, so the log shows what was asked for;
    // only folders actually made are kept with it.
    std::string text = security != nullptr ? DescriptorText(security->lpSecurityDescriptor) : "";
    if (made)
        TheMachine().madeFolders.push_back(MadeFolder{pathName, text});
    std::string descriptor = security != nullptr ? "security " + Quote(text.c_str()) : "null";
    Record("CreateDirectoryA(" + Quote(pathName) + ", " + descriptor + ") -> " + Outcome(made));
    return made;
}

BOOL RemoveDirectoryA(LPCSTR pathName)
{
    return Remove("RemoveDirectoryA", pathName, rmdir);
}

// The same sharing and injection checks as RemoveDirectoryA, with unlink doing the removal.
BOOL DeleteFileA(LPCSTR fileName)
{
    return Remove("DeleteFileA", fileName, unlink);
}

// Only the deletion at the next restart: it is recorded, the thing stays,
// and Restart carries it out.
BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags)
{
    if (Injected("MoveFileExA"))
        return FALSE;
    // Logged before the arguments are checked, so refused calls appear as well.
    Record("MoveFileExA(" + Quote(existingFileName) + ", " + Quote(newFileName) + ", " + Hex(flags) + ")");
    // Only a null new name with exactly MOVEFILE_DELAY_UNTIL_REBOOT is accepted; a rename, or that
    // flag with any other, gets ERROR_INVALID_PARAMETER.
    if (newFileName != nullptr || flags != MOVEFILE_DELAY_UNTIL_REBOOT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Queued in Windows form and mapped only when Restart runs, so a drive root set later applies;
    // duplicates are kept.
    TheMachine().pendingDeletions.push_back(existingFileName);
    return TRUE;
}

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    if (Injected("CreateFileA"))
        return INVALID_HANDLE_VALUE;
    HANDLE result = INVALID_HANDLE_VALUE;
    // Only access and disposition reach open; security, flags and template are only logged. New
    // files get mode 0644, and O_CLOEXEC keeps the descriptor from passing into programs run by
    // exec.
    int fd = ::open(NativePath(fileName).c_str(), OpenFlags(desiredAccess, creationDisposition) | O_CLOEXEC, 0644);
    if (fd >= 0) {
        result = OpenNewHandle("file", fd);
        // The entry is found again by the handle's value to store the path and share mode that
        // DeleteFileA and RemoveDirectoryA check.
        OpenHandle& opened = TheMachine().handles[reinterpret_cast<intptr_t>(result)];
        opened.nativePath = NativePath(fileName);
        opened.shareMode = shareMode;
    } else
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorOf(errno));
    Record("CreateFileA(" + Quote(fileName) + ", " + Hex(desiredAccess) + ", " + Hex(shareMode) + ", " +
           (security == nullptr ? "null" : "security") + ", " + std::to_string(creationDisposition) + ", " +
           Hex(flagsAndAttributes) + ", " + (templateFile == nullptr ? "null" : "template") + ") -> " +
           HandleName(result));
    return result;
}

BOOL WriteFile(HANDLE file, LPCVOID data, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    // Logged first, so failed writes appear too.
    Record("WriteFile(" + HandleName(file) + ", " + std::to_string(bytesToWrite) + " bytes, " +
           (overlapped == nullptr ? "null" : "overlapped") + ")");
    const FailureForm* fault = Injected("WriteFile");
    if (TheMachine().failWrites)
        SetLastError(ERROR_DISK_FULL);
    int fd = Descriptor(file);
    // Returns FALSE with nothing written for forced disk-full, a handle without a file descriptor,
    // a null count pointer or a plain injected fault; of these only disk-full sets the last error
    // here.
    if (fd < 0 || TheMachine().failWrites || bytesWritten == nullptr || (fault != nullptr && !fault->partial))
        return FALSE;
    const char* next = static_cast<const char*>(data);
    // A partial injected fault writes half the request rounded down, so asking for 7 bytes writes
    // 3; otherwise the LimitWrites cap applies.
    size_t limit = fault != nullptr ? bytesToWrite / 2 : TheMachine().writeLimit;
    DWORD left = bytesToWrite < limit ? bytesToWrite : static_cast<DWORD>(limit);
    DWORD asked = left;
    // write may take fewer bytes than given, so it loops; EINTR retries, while an error or a
    // zero-byte write stops with the rest unwritten.
    while (left > 0) {
        ssize_t done = ::write(fd, next, left);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        next += done;
        left -= static_cast<DWORD>(done);
    }
    *bytesWritten = asked - left;
    return left == 0;
}

BOOL CloseHandle(HANDLE object)
{
    // Logged before any check, so refused closes appear too.
    Record("CloseHandle(" + HandleName(object) + ")");
    // A handle that cannot be closed (one protected from closing) stays.
    if (Injected("CloseHandle"))
        return FALSE;
    auto found = TheMachine().handles.find(reinterpret_cast<intptr_t>(object));
    // An unknown handle returns FALSE without setting an error.
    if (found == TheMachine().handles.end())
        return FALSE;
    // Only a handle holding a descriptor has one to close; every found entry is erased.
    if (found->second.descriptor >= 0)
        ::close(found->second.descriptor);
    TheMachine().handles.erase(found);
    return TRUE;
}
