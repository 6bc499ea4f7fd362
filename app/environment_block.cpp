/*
 * Keeps the variables as a singly linked list sorted by case-folded name, with each entry owning
 * its own "name=value" copy. Data flattens the list into one buffer and keeps it. Every change
 * frees that buffer so that the next Data rebuilds it. The destructor frees the entries and the
 * buffer.
 */
#include "environment_block.h"

#include "afx_heap.h"

struct Q7EnvironmentBlock::Entry
{
    Entry* next;
    int nameLength;
    // Without the terminator, which the entry's text also has.
    int length; // of the whole "name=value" text
    WCHAR* text;
};

namespace {

WCHAR FoldedUpper(WCHAR ch)
{
    return ch >= 'a' && ch <= 'z' ? static_cast<WCHAR>(ch - 'a' + 'A') : ch;
}

void CopyWide(WCHAR* to, const WCHAR* from, int length)
{
    for (int i = 0; i < length; ++i)
        to[i] = from[i];
}

} // namespace

int Q7WideLength(const WCHAR* text)
{
    int length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

int Q7CompareVariableNames(const WCHAR* left, int leftLength, const WCHAR* right, int rightLength)
{
    // "Path" and "PATH" compare equal. For "AB" against "ABC", at i=2 the left side gives 0 and
    // the right gives 'C', so the shorter name sorts first.
    for (int i = 0;; ++i) {
        WCHAR l = i < leftLength ? FoldedUpper(left[i]) : 0;
        WCHAR r = i < rightLength ? FoldedUpper(right[i]) : 0;
        if (l != r)
            return l < r ? -1 : 1;
        if (l == 0)
            return 0;
    }
}

Q7EnvironmentBlock::Q7EnvironmentBlock() : m_first(nullptr), m_data(nullptr)
{
}

Q7EnvironmentBlock::~Q7EnvironmentBlock()
{
    while (m_first != nullptr) {
        Entry* next = m_first->next;
        AfxFree(m_first->text);
        AfxFree(m_first);
        m_first = next;
    }
    AfxFree(m_data);
}

void Q7EnvironmentBlock::Set(const WCHAR* name, const WCHAR* value)
{
    Insert(name, Q7WideLength(name), value);
}

void Q7EnvironmentBlock::SetEntry(const WCHAR* entry)
{
    int nameLength = 0;
    while (entry[nameLength] != 0 && entry[nameLength] != '=')
        ++nameLength;
    // A text with no '=' or with '=' first has no name and is dropped.
    if (nameLength == 0 || entry[nameLength] != '=')
        return;
    // The value starts after the first '=', so "A=b=c" sets A to "b=c".
    Insert(entry, nameLength, entry + nameLength + 1);
}

void Q7EnvironmentBlock::Insert(const WCHAR* name, int nameLength, const WCHAR* value)
{
    AfxFree(m_data);
    m_data = nullptr;

    int valueLength = Q7WideLength(value);
    Entry* entry = static_cast<Entry*>(AfxAllocate(sizeof(Entry)));
    entry->nameLength = nameLength;
    entry->length = nameLength + 1 + valueLength;
    entry->text = static_cast<WCHAR*>(AfxAllocate(sizeof(WCHAR) * (entry->length + 1)));
    CopyWide(entry->text, name, nameLength);
    entry->text[nameLength] = '=';
    CopyWide(entry->text + nameLength + 1, value, valueLength);
    entry->text[entry->length] = 0;

    Entry** place = &m_first;
    // Starting at -1 keeps an empty list, or an end reached, from looking like a match.
    int order = -1;
    while (*place != nullptr &&
           (order = Q7CompareVariableNames((*place)->text, (*place)->nameLength, name, nameLength)) < 0)
        place = &(*place)->next;
    // An equal name is replaced, not kept twice. The new entry takes the old one's place, so the
    // new spelling of the name's case wins.
    if (*place != nullptr && order == 0) {
        Entry* replaced = *place;
        *place = replaced->next;
        AfxFree(replaced->text);
        AfxFree(replaced);
    }
    entry->next = *place;
    *place = entry;
}

LPVOID Q7EnvironmentBlock::Data()
{
    if (m_data != nullptr)
        return m_data;
    // One character for the closing empty entry, plus each entry's text and its NUL. For "A=1" and
    // "B=22": 4+5+1 = 10. An empty list gives a single NUL.
    int total = 1;
    for (const Entry* entry = m_first; entry != nullptr; entry = entry->next)
        total += entry->length + 1;
    m_data = static_cast<WCHAR*>(AfxAllocate(sizeof(WCHAR) * total));
    WCHAR* at = m_data;
    for (const Entry* entry = m_first; entry != nullptr; entry = entry->next) {
        CopyWide(at, entry->text, entry->length + 1);
        at += entry->length + 1;
    }
    *at = 0;
    return m_data;
}
