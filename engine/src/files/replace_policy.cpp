/*
 * Decides from facts gathered beforehand whether a target may be replaced, and builds and parses
 * the hidden names of new content. None of it touches the disk. FinishedName extends what
 * TemporaryName made, and TargetOfName takes such a name apart again, so that IsLeftFileOf can
 * match a leftover to its target. Writing and parsing share the prefix, letters and random length,
 * which have to change together.
 */
#include "files/replace_policy.h"

#include <array>
#include <random>

namespace quildor::files::policy {
namespace {

constexpr std::string_view kTemporaryPrefix = ".quildor-";
constexpr std::string_view kTemporaryLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
// Parsing finds the target's name by this fixed length, so after a change, leftovers with the old
// length are no longer recognized.
constexpr std::size_t kTemporaryRandomLength = 10;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool IsDeviceBaseName(std::string_view base) {
    // Windows ignores blanks before the extension: "nul .txt" is NUL too.
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
    for (std::string_view device : kPlain) {
        if (SameNameIgnoringCase(base, device)) return true;
    }
    // Numbered devices are three letters and one digit from 1 to 9: "com1" matches, "com0" and
    // "com10" do not.
    if (base.size() != 4) return false;
    const std::string_view stem = base.substr(0, 3);
    const bool numbered = SameNameIgnoringCase(stem, "com") || SameNameIgnoringCase(stem, "lpt");
    return numbered && base[3] >= '1' && base[3] <= '9';
}

}  // namespace

bool IsTheTable(const FileFacts& facts, const ProtectedFile& table) {
    if (facts.kind != FileFacts::Kind::RegularFile || table.file.kind != FileFacts::Kind::RegularFile) return false;
    if (facts.identity == table.file.identity) return true;
    return facts.identity.index == table.file.identity.index && facts.size == table.file.size &&
           facts.modified == table.file.modified;
}

Refusal RefusalFor(const FileFacts& target, std::string_view name, const std::optional<FileIdentity>& folder,
                   const ProtectedFile& table) {
    // Asked before the kind and the read-only flag, so a read-only table is reported as the table.
    if (IsTheTable(target, table)) return Refusal::TheTable;
    switch (target.kind) {
        case FileFacts::Kind::Folder: return Refusal::Folder;
        case FileFacts::Kind::Other: return Refusal::NotAFile;
        case FileFacts::Kind::RegularFile:
            if (target.readOnly) return Refusal::ReadOnly;
            break;
        case FileFacts::Kind::Missing: break;
    }
    // The table's own name in its folder, in any case, is the table: on the
    // users' Windows disks it is one file.
    if (table.folder && folder && *folder == *table.folder && SameNameIgnoringCase(name, table.name)) {
        return Refusal::TheTable;
    }
    return Refusal::None;
}

bool IsDeviceOrStreamName(std::string_view path) {
    // Windows' separators, whatever platform asks.
    std::size_t start = path.size();
    while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/') --start;
    std::string_view name = path.substr(start);
    // Only a path without separators can lose a drive here: "C:nul" leaves "nul", while "ab:c"
    // keeps its colon and counts as a stream.
    if (start == 0 && name.size() >= 2 && name[1] == ':' && Lower(name[0]) >= 'a' && Lower(name[0]) <= 'z') {
        name.remove_prefix(2);  // a drive, as in "C:reinf.inp"
    }
    if (name.find(':') != std::string_view::npos) return true;
    // Cut at the first dot, so "nul.tar.gz" is tested as "nul"; without a dot the whole name is
    // tested.
    return IsDeviceBaseName(name.substr(0, name.find('.')));
}

std::string TemporaryName() {
    static std::mt19937_64 random{std::random_device{}()};
    std::string name(kTemporaryPrefix);
    for (std::size_t i = 0; i < kTemporaryRandomLength; ++i) {
        name.push_back(kTemporaryLetters[random() % kTemporaryLetters.size()]);
    }
    return name;
}

std::string FinishedName(const std::string& temporary, std::string_view target, std::size_t targetLength) {
    // The temporary name has 19 characters, so a target of up to 235 units fits (19 + 1 + 235 =
    // 255); at 236 the plain name stays.
    if (temporary.size() + 1 + targetLength > kLongestName || target.empty()) return temporary;
    std::string name = temporary;
    name += '-';
    name += target;
    return name;
}

bool IsTemporaryName(std::string_view name) {
    const std::size_t plain = kTemporaryPrefix.size() + kTemporaryRandomLength;
    if (name.size() < plain || !name.starts_with(kTemporaryPrefix)) return false;
    // Past the 19 plain characters there must be a "-" and at least one more character, so a bare
    // trailing "-" is rejected.
    if (name.size() > plain && (name[plain] != '-' || name.size() == plain + 1)) return false;
    return name.substr(kTemporaryPrefix.size(), kTemporaryRandomLength).find_first_not_of(kTemporaryLetters) ==
           std::string_view::npos;
}

std::string_view TargetOfName(std::string_view name) {
    const std::size_t plain = kTemporaryPrefix.size() + kTemporaryRandomLength;
    if (!IsTemporaryName(name) || name.size() == plain) return {};
    // ".quildor-abcdefghij-reinf.inp" gives "reinf.inp". The result is a view into the caller's
    // name and must not outlive it.
    const std::string_view target = name.substr(plain + 1);
    // Only a name beside it, and one that could have been a target.
    if (target == "." || target == ".." || target.find_first_of("/\\:") != std::string_view::npos ||
        IsTemporaryName(target) || IsDeviceOrStreamName(target)) {
        return {};
    }
    return target;
}

bool IsLeftFileOf(std::string_view name, std::string_view target, bool namesIgnoreCase) {
    const std::string_view whose = TargetOfName(name);
    // An empty result means the owner is unknown; without this test it would equal an empty target
    // and count as its leftover.
    if (whose.empty() || target.empty()) return false;
    return namesIgnoreCase ? SameNameIgnoringCase(whose, target) : whose == target;
}

}  // namespace quildor::files::policy
