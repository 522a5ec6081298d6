// What a replacement keeps on Windows: read from the target when it is
// checked, set on the new file before it takes the target's name.
#include "files/kept_metadata_win32.h"

#include <aclapi.h>

namespace quildor::files {

// Carries attributes, creation time and security from the old file to the new one: ReadOldFile
// fills an OldFile, and KeepOldSecurity and KeepBasicInfo apply such values to another handle.
// Read-only is dropped here: 0x3 (read-only, hidden) gives 0x2, and 0x1 alone gives
// FILE_ATTRIBUTE_NORMAL.
DWORD KeptAttributes(DWORD old) {
    const DWORD kept = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

void ReadOldFile(HANDLE target, OldFile& old) {
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(target, &info)) {
        old.attributes = info.dwFileAttributes;
        old.created = info.ftCreationTime;
    }
    OldSecurity& security = old.security;
    // Owner, group and list point into the descriptor's memory, so they last only as long as it
    // does.
    if (::GetSecurityInfo(
            target, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION,
            &security.owner, &security.group, &security.dacl, nullptr, &security.descriptor) != ERROR_SUCCESS) {
        // A file system without security: nothing to keep.
        security.descriptor = nullptr;
        security.dacl = nullptr;
        security.owner = security.group = nullptr;
        return;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (::GetSecurityDescriptorControl(security.descriptor, &control, &revision)) {
        security.protectedDacl = (control & SE_DACL_PROTECTED) != 0;
    }
}

bool KeepOldSecurity(HANDLE file, const OldSecurity& old, SystemError& error) {
    // No descriptor means ReadOldFile found no security to carry over, which counts as success.
    if (!old.descriptor) return true;
    if (old.dacl) {
        // A protected list takes no entries from the parent folder; the flag is passed on so that
        // inheritance stays as it was on the old file.
        const SECURITY_INFORMATION which =
            DACL_SECURITY_INFORMATION |
            (old.protectedDacl ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
        const DWORD code = ::SetSecurityInfo(file, SE_FILE_OBJECT, which, nullptr, nullptr, old.dacl, nullptr);
        if (code != ERROR_SUCCESS) {
            error = ErrorFrom(code);
            error.reason = "its access list could not be kept: " + error.reason;
            return false;
        }
    }
    (void)::SetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, old.owner,
                            old.group, nullptr, nullptr);
    // Owner and group are tried without checking the outcome; only the access list decides the
    // result.
    return true;
}

bool KeepBasicInfo(HANDLE file, DWORD attributes, const FILETIME& created) {
    // Times left at 0 are not changed. Attributes of 0 would be ignored in the same way, hence
    // FILE_ATTRIBUTE_NORMAL from KeptAttributes.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes;
    basic.CreationTime.LowPart = created.dwLowDateTime;
    basic.CreationTime.HighPart = static_cast<LONG>(created.dwHighDateTime);
    return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

}  // namespace quildor::files
