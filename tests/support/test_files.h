#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quildor::testing {

// Paths as the program takes them: UTF-8 text, on every platform.
std::string Utf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view utf8);

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes: read-only entries and a current directory
// inside it included.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const noexcept { return m_path; }
    std::string str() const { return Utf8(m_path); }
    std::filesystem::path operator/(std::string_view utf8Name) const { return m_path / PathFromUtf8(utf8Name); }

private:
    std::filesystem::path m_path;
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);
// The names in a folder, sorted, joined by blanks.
std::string ListFolder(const std::filesystem::path& folder);
// The platform's separator between a folder and a name in the program's paths.
char Separator();
// "folder" + separator + "name", as the program writes full paths.
std::string Joined(const std::string& folder, const std::string& name);

#if defined(_WIN32)
// The hidden attribute of a file, which a replaced file keeps.
void SetHidden(const std::filesystem::path& path);
bool IsHidden(const std::filesystem::path& path);
#endif

// Keeps the current directory and puts it back when it goes.
class CurrentDirectoryGuard {
public:
    CurrentDirectoryGuard();
    ~CurrentDirectoryGuard();

private:
    std::filesystem::path m_saved;
};

}  // namespace quildor::testing
