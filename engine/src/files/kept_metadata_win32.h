#pragma once

// What a replacement keeps of the file it replaces on Windows, as the
// system's own replace keeps it: its attributes, its creation time, its
// access list, and its owner and group where this user may set them.

#include "files/file_layer_win32.h"

namespace quildor::files {

// The security of the file a replacement stands in for, as the system gave it.
struct OldSecurity {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    PSID group = nullptr;
    bool protectedDacl = false;
    OldSecurity() = default;
    OldSecurity(const OldSecurity&) = delete;
    OldSecurity& operator=(const OldSecurity&) = delete;
    ~OldSecurity() {
        if (descriptor) ::LocalFree(descriptor);
    }
};

// What a replaced file had that its replacement takes over, as the
// system's own replace keeps it: attributes, creation time, access list,
// and owner and group where this user may set them.
struct OldFile {
    DWORD attributes = 0;
    FILETIME created{};
    OldSecurity security;
};

// The attributes the replaced file had that a file keeps.
DWORD KeptAttributes(DWORD old);

// What the replaced file has that its replacement takes over, read through
// the handle opened to check it.
void ReadOldFile(HANDLE target, OldFile& old);

// The replaced file's access list on the new one, from the start, or no new
// file: one that others could read now, or its owner no longer, is no
// success. Its owner and group where this user may give them.
bool KeepOldSecurity(HANDLE file, const OldSecurity& old, SystemError& error);

// The attributes and the creation time the replaced file showed, on FILE
// (a zero time: the new file's own).
bool KeepBasicInfo(HANDLE file, DWORD attributes, const FILETIME& created);

}  // namespace quildor::files
