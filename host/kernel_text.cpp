// Code-page conversions: the stand-in's ANSI code page is ISO 8859-1, so a
// character above U+00FF has no narrow form and becomes a question mark.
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

std::string Utf8(const std::u16string& utf16)
{
    std::string text;
    for (char16_t ch : utf16) {
        if (ch < 0x80) {
            text += static_cast<char>(ch);
        } else if (ch < 0x800) {
            text += static_cast<char>(0xC0 | (ch >> 6));
            text += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (ch >> 12));
            text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return text;
}

} // namespace standin

using namespace standin;

namespace {

// Both calls: the count includes the NUL when the input length is -1;
// 0 when the room is too small.
template <class From, class To, class Map> int Convert(const From* text, int count, To* out, int room, Map convert)
{
    int total = count;
    if (count < 0)
        for (total = 1; text[total - 1] != 0; ++total) {
        }
    if (room == 0)
        return total;
    if (total > room)
        return 0;
    for (int i = 0; i < total; ++i)
        out[i] = convert(text[i]);
    return total;
}

} // namespace

int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int bytes, LPWSTR wide, int wideRoom)
{
    return Convert(text, bytes, wide, wideRoom,
                   [](char ch) { return static_cast<WCHAR>(static_cast<unsigned char>(ch)); });
}

int WideCharToMultiByte(UINT, DWORD, LPCWSTR wide, int wideCount, LPSTR text, int room, LPCSTR, LPBOOL usedDefaultChar)
{
    bool substituted = false;
    int result = Convert(wide, wideCount, text, room, [&](WCHAR ch) {
        if (ch <= 0xFF)
            return static_cast<char>(ch);
        substituted = true;
        return '?';
    });
    if (usedDefaultChar != nullptr)
        *usedDefaultChar = substituted ? TRUE : FALSE;
    return result;
}
