/*
 * Owns one write-only handle: the constructor opens it through Open, which closes any earlier
 * handle first, and the destructor closes it; Write hands all the bytes to a single WriteFile
 * call.
 */
#include "q7_file_write.h"

Q7FileWrite::Q7FileWrite(LPCSTR fileName, DWORD shareMode, DWORD creationDisposition) : m_file(INVALID_HANDLE_VALUE)
{
    Open(fileName, shareMode, creationDisposition);
}

Q7FileWrite::~Q7FileWrite()
{
    Close();
}

bool Q7FileWrite::Open(LPCSTR fileName, DWORD shareMode, DWORD creationDisposition)
{
    Close();
    m_file =
        CreateFileA(fileName, GENERIC_WRITE, shareMode, nullptr, creationDisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return IsOpen();
}

void Q7FileWrite::Close()
{
    if (IsOpen()) {
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }
}

bool Q7FileWrite::IsOpen() const
{
    return m_file != INVALID_HANDLE_VALUE;
}

bool Q7FileWrite::Write(LPCVOID data, DWORD size)
{
    DWORD written = 0;
    if (WriteFile(m_file, data, size, &written, nullptr) == FALSE)
        return false;
    // A full disk may be reported as success with fewer bytes written.
    if (written != size) {
        // So that a caller reading GetLastError sees a reason for the short write.
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    return true;
}
