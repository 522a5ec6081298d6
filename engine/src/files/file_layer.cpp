// The parts of the file layer that are the same on every platform.
#include "files/file_layer.h"
#include "files/test_seam.h"

#include <atomic>

namespace quildor::files {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && !IsPathSeparator(path[end - 1])) --end;
    if (end == 0) return ".";
    // Keep a root's separator ("/", "C:\"), drop any other trailing ones.
    std::size_t folderEnd = end;
    while (folderEnd > 1 && IsPathSeparator(path[folderEnd - 1]) && !(folderEnd >= 2 && path[folderEnd - 2] == ':')) {
        --folderEnd;
    }
    return path.substr(0, folderEnd);
}

std::string NameOf(const std::string& path) {
    std::size_t start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
    return path.substr(start);
}

namespace testing {
namespace {
std::atomic<void (*)(const char*)> g_commitStepHook{nullptr};
}  // namespace

void OnCommitStep(void (*hook)(const char* step)) { g_commitStepHook = hook; }

void ReachedCommitStep(const char* step) {
    if (const auto hook = g_commitStepHook.load()) hook(step);
}
}  // namespace testing

}  // namespace quildor::files
