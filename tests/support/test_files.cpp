/*
 * File, path and folder helpers for the tests, with text held as UTF-8 and file content as plain
 * bytes. TempDir makes a randomly named folder and clears it away in its destructor: it first
 * steps out of the folder, then opens up permissions, then deletes the tree. Writing and reading
 * throw on failure so that a test stops there, while the destructors use error codes and go on.
 */
#include "test_files.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace quildor::testing {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path PathFromUtf8(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The generator is seeded once per process. An existing folder of the same name makes
// create_directory return false, and the next number is tried, up to 100 times.
TempDir::TempDir() {
    static std::mt19937_64 random{std::random_device{}()};
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("quildor-test-" + std::to_string(random() % 1000000000000ULL));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

#if defined(_WIN32)
namespace {

// Removes a folder and all in it, paths past 260 characters and read-only
// files included, which the C++ library's own removal cannot.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            // A junction or a link to a folder is not entered, so that nothing outside the tree is
            // deleted through it.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                RemoveTree(path);
            } else {
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

}  // namespace
#endif

TempDir::~TempDir() {
    std::error_code error;
    // Windows removes neither the current folder nor read-only files.
    const fs::path current = fs::current_path(error);
    const std::string inside = Utf8(m_path);
    // Finding the folder's path at position 0 means that the current directory is the folder or
    // lies below it.
    if (!error && Utf8(current).rfind(inside, 0) == 0) fs::current_path(fs::temp_directory_path(), error);
    for (auto it = fs::recursive_directory_iterator(m_path, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Links are passed over because changing permissions follows them and would alter the
        // target.
        if (!it->is_symlink(error)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
#if defined(_WIN32)
    RemoveTree(L"\\\\?\\" + fs::absolute(m_path, error).wstring());
#else
    fs::remove_all(m_path, error);
#endif
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One test covers opening and writing, since a stream that failed to open stays failed through
    // write().
    if (!out) throw std::runtime_error("cannot write " + Utf8(path));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + Utf8(path));
    std::ostringstream all;
    // An empty file inserts nothing and sets the fail bit of `all`; str() still gives the empty
    // string.
    all << in.rdbuf();
    return all.str();
}

std::string ListFolder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(Utf8(entry.path().filename()));
    // The order of a directory iteration is unspecified; sorting lets tests compare the result
    // with a fixed string.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names) joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

char Separator() {
#if defined(_WIN32)
    return '\\';
#else
    return '/';
#endif
}

std::string Joined(const std::string& folder, const std::string& name) { return folder + Separator() + name; }

#if defined(_WIN32)
void SetHidden(const fs::path& path) {
    // FILE_ATTRIBUTE_NORMAL is valid only by itself, so it is taken out before the hidden bit goes
    // in.
    const DWORD attributes = ::GetFileAttributesW(path.wstring().c_str());
    ::SetFileAttributesW(path.wstring().c_str(), (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_HIDDEN);
}

bool IsHidden(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.wstring().c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set and would otherwise count a missing file as hidden.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}
#endif

CurrentDirectoryGuard::CurrentDirectoryGuard() : m_saved(fs::current_path()) {}

CurrentDirectoryGuard::~CurrentDirectoryGuard() {
    std::error_code error;
    // The error code keeps the destructor from throwing when the saved folder is gone.
    fs::current_path(m_saved, error);
}

}  // namespace quildor::testing
