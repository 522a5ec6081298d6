#pragma once

// A file read as a bystander reads it, to look at what it holds: beside the
// file layer's input file, which the table is read through and which keeps
// everybody else out while it is open.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "files/file_layer.h"

namespace quildor::files {

// A regular file open for reading only. Others may go on reading, writing,
// renaming or deleting it while it is open, and reading it leaves its times
// as they were where the system lets a reader say so: on Linux for a file
// of the reader's own (or with the right to any), on Windows for a handle
// that may write the file's attributes.
class BystanderFile {
public:
    // Nothing when the path is not a regular file that can be opened; then
    // `error` says why.
    static std::optional<BystanderFile> Open(const std::string& path, SystemError& error);

    BystanderFile(BystanderFile&&) noexcept;
    BystanderFile& operator=(BystanderFile&&) noexcept;
    ~BystanderFile();

    // Up to `size` bytes; 0 at the end; nothing on a read fault.
    std::optional<std::size_t> Read(char* data, std::size_t size, SystemError& error);

    struct Handle;

private:
    explicit BystanderFile(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> m_handle;
};

}  // namespace quildor::files
