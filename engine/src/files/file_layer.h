#pragma once

// The engine's only door to the platform's files. Everything above it is the
// same on every platform; the POSIX and the Win32 backend each implement it
// once. Paths are UTF-8 text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quildor::files {

// What the system said when a call failed.
struct SystemError {
    int code = 0;        // errno, or the Windows error code
    std::string reason;  // the system's own words for it
};

// The identity of a file, whatever name it is reached by.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What is found at a path, as the replace policy weighs it.
struct FileFacts {
    enum class Kind { Missing, RegularFile, Folder, Other };
    Kind kind = Kind::Missing;
    bool readOnly = false;  // nobody may write it, or the read-only attribute
    FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // the modification time, in the platform's finest unit
};

// Whether a call failed because nothing is found under the name.
bool IsMissingFileError(const SystemError& error);
// Whether a call failed because a file already has the name it was to give.
bool IsNameTakenError(const SystemError& error);

// The separator put between a folder and a name.
char PathSeparator();
bool IsPathSeparator(char c);
// The folder and the name of a path; the folder is "." for a bare name.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// The path made absolute against the current directory (unchanged on error).
std::string AbsolutePath(const std::string& path);

// The process's current directory; nothing when it cannot be read.
std::optional<std::string> CurrentDirectory();
// Makes a directory current; one that cannot be entered leaves it as it is.
void EnterDirectory(const std::string& directory);

// The names in a folder (not "." and ".."); empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);
// The name of the entry that a path names as its folder holds it: on a file
// system that ignores case, in the case it was written in.
std::string StoredName(const std::string& path);
// The identity of the file or folder a path names, links followed.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// Whether reading a file moves its access time, as any reader's does, or
// leaves it as it was, where the system lets a reader say so: on Linux for
// a file of the reader's own (or with the right to any), on Windows for a
// handle that may write the file's attributes. A check that changes
// nothing reads so.
enum class AccessTime { Moved, Kept };

// Whether others may open the file while it is read, where the platform can
// say so (Windows): the table is held for the run alone; a check's target
// stays open to everybody, for reading, writing and deleting.
enum class Sharing { None, All };

// A regular file open for reading.
class InputFile {
public:
    // Nothing when the path is not a regular file that can be opened; then
    // `error` says why, where the system said it.
    static std::optional<InputFile> Open(const std::string& path, SystemError* error = nullptr,
                                         AccessTime accessTime = AccessTime::Moved, Sharing sharing = Sharing::None);

    InputFile(InputFile&&) noexcept;
    InputFile& operator=(InputFile&&) noexcept;
    ~InputFile();

    // Up to `size` bytes; 0 at the end; nothing on a read fault.
    std::optional<std::size_t> Read(char* data, std::size_t size, SystemError& error);
    FileFacts Facts() const;
    bool IsOpen() const;
    void Close();

    struct Handle;

private:
    explicit InputFile(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> m_handle;
};

// A file that a replacement must never overwrite: the open table, under any
// of its names, and any name in its folder that matches its name ignoring case.
struct ProtectedFile {
    FileFacts file;
    std::optional<FileIdentity> folder;
    std::string name;
};

// The new content of a file, written in the folder where it will be. It
// has no name until Commit, which gives it the target's name in one step, so
// the target keeps what it held until then; without Commit it vanishes, also
// when the process is killed.
class NewFile {
public:
    // Prepares to replace the file `name` (a path relative to the current
    // directory, links followed) or to create it. Nothing, with the reason,
    // when it must not or cannot be written (the replace policy): a folder, a
    // read-only file, anything but a regular file, a name Windows keeps for a
    // device or a stream, a missing folder, the protected file however it is
    // reached, a file held open by another process, a file whose owner,
    // access list or extended attributes the new content could not keep.
    static std::optional<NewFile> Create(const std::string& name, const ProtectedFile& keep, SystemError& error);
    // Writes straight into standard output.
    static NewFile StandardOutput();

    NewFile(NewFile&&) noexcept;
    NewFile& operator=(NewFile&&) noexcept;
    ~NewFile();  // discards what was not committed

    bool Write(const char* data, std::size_t size, SystemError& error);

    enum class Committed {
        Yes,            // in the target's place, on disk, and so is the folder's entry
        YesNotDurable,  // in place, but the folder's entry was not confirmed on disk
        ContentFailed,  // the content could not be put on disk; the target is as it was
        NotReplaced,    // complete, but the target could not be replaced; it is as it was
    };
    // Puts the content on disk, then in the target's place, then makes the
    // folder's new entry durable too. Everything that can fail about the
    // content is done before the target changes. `error` says why for
    // anything but Yes. Once the file is in place, it removes what earlier
    // runs for the same target name left beside it when they were ended
    // before their own commit; nothing else in the folder is touched, and
    // before the commit nothing at all.
    Committed Commit(SystemError& error);
    // Drops the content; the target stays as it was.
    void Discard();

    struct Handle;

private:
    explicit NewFile(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> m_handle;
};

// Bytes that must wait, in a file of the program's own: it has no name that
// anyone could find, and it goes when closed or when the process ends.
class ScratchFile {
public:
    static std::optional<ScratchFile> Create(SystemError& error);
    // The folder scratch files are made in, for messages.
    static std::string Folder();

    ScratchFile(ScratchFile&&) noexcept;
    ScratchFile& operator=(ScratchFile&&) noexcept;
    ~ScratchFile();

    bool Write(const char* data, std::size_t size, SystemError& error);
    // Back to the first byte, for reading what was written.
    bool Rewind(SystemError& error);
    // Up to `size` bytes; 0 at the end; nothing on a read fault.
    std::optional<std::size_t> Read(char* data, std::size_t size, SystemError& error);

    struct Handle;

private:
    explicit ScratchFile(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> m_handle;
};

// Text in the code page that the platform's programs of old read: the ANSI
// code page on Windows, UTF-8 (unchanged) elsewhere. `unrepresentable`
// receives the first character that it cannot hold, as UTF-8.
std::string SystemCodePageText(std::string_view utf8, std::string& unrepresentable);

// Names matched ignoring the case of ASCII letters, as Windows matches them.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The facts of the file or folder a path names, links followed; Missing
// when there is none. Nothing, with the reason, when the system cannot say.
std::optional<FileFacts> FactsOf(const std::string& path, SystemError& error);

}  // namespace quildor::files
