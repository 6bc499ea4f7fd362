// A Unicode environment block, as CreateProcess takes one with
// CREATE_UNICODE_ENVIRONMENT: "name=value" entries, each name once, sorted
// by name without regard to case as Windows keeps them, and an empty entry
// at the end.
#pragma once

#include "platform.h"

class Q7EnvironmentBlock
{
public:
    Q7EnvironmentBlock();
    virtual ~Q7EnvironmentBlock();

    Q7EnvironmentBlock(const Q7EnvironmentBlock&) = delete;
    Q7EnvironmentBlock& operator=(const Q7EnvironmentBlock&) = delete;

    // A name that is there already takes the new value.
    void Set(const WCHAR* name, const WCHAR* value);
    // The same from a "name=value" entry. Entries without a name (the
    // per-drive current directories, "=C:=C:\...") are left out.
    void SetEntry(const WCHAR* entry);

    // The block; it stays valid until the next change.
    LPVOID Data();

private:
    struct Entry;

    void Insert(const WCHAR* name, int nameLength, const WCHAR* value);

    Entry* m_first;
    WCHAR* m_data;
};

// Ordinal comparison of two names with the ASCII letters folded to upper
// case, as the names of a block are compared; each name ends at its
// length or its first '=' or NUL.
int Q7CompareVariableNames(const WCHAR* left, int leftLength, const WCHAR* right, int rightLength);

// The length of a NUL-terminated wide text.
int Q7WideLength(const WCHAR* text);
