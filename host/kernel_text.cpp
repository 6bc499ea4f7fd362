// Code-page conversion: the stand-in's ANSI code page is ISO 8859-1, each
// byte the character of the same number.
#include <string.h>

#include "stand_in_state.h"

namespace standin {

std::u16string Latin1(const std::string& narrow)
{
    std::u16string wide;
    for (unsigned char byte : narrow)
        wide += static_cast<char16_t>(byte);
    return wide;
}

// The Basic Multilingual Plane is all the tests need.
std::u16string Utf16(const std::string& utf8)
{
    std::u16string wide;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : 2;
        char32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : lead & 0x0F;
        for (int k = 1; k <= extra; ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        wide += static_cast<char16_t>(code);
        i += 1 + extra;
    }
    return wide;
}

std::string Utf8(const std::u16string& wide)
{
    std::string utf8;
    for (char16_t code : wide) {
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

} // namespace standin

using namespace standin;

// The count includes the NUL when the input length is -1; 0 when the room
// is too small.
int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int bytes, LPWSTR wide, int wideRoom)
{
    if (Injected("MultiByteToWideChar"))
        return 0;
    int total = bytes;
    if (bytes < 0)
        for (total = 1; text[total - 1] != '\0'; ++total) {
        }
    if (wideRoom == 0)
        return total;
    if (total > wideRoom)
        return 0;
    for (int i = 0; i < total; ++i)
        wide[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
    return total;
}

namespace {

// A few of the system's texts, as Windows words them in English.
const std::map<DWORD, const char*> kSystemTexts = {
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
    {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application.\r\n"},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file.\r\n"},
};

} // namespace

// Only from the system's table, into the caller's buffer; cut like Windows
// to the room given.
DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list*)
{
    Record("FormatMessageA(" + Hex(flags) + ", " + std::to_string(messageId) + ", " + std::to_string(size) + ")");
    if (Injected("FormatMessageA"))
        return 0;
    auto found = kSystemTexts.find(messageId);
    if (found == kSystemTexts.end() || (flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::string text = found->second;
    if (text.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}
