// A file read as a bystander on Windows: shared for reading, writing and
// deleting, so that nobody is kept out while it is open, and the access
// time kept as it was for every read through the handle.
#include "files/bystander_file.h"
#include "files/file_layer_win32.h"

namespace quildor::files {

struct BystanderFile::Handle {
    ScopedHandle file;
};

BystanderFile::BystanderFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
BystanderFile::BystanderFile(BystanderFile&&) noexcept = default;
BystanderFile& BystanderFile::operator=(BystanderFile&&) noexcept = default;
BystanderFile::~BystanderFile() = default;

std::optional<BystanderFile> BystanderFile::Open(const std::string& path, SystemError& error) {
    auto handle = std::make_unique<Handle>();
    handle->file.Reset(
        OpenForReading(SystemPath(path), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, AccessTime::Kept));
    if (!handle->file.valid()) {
        error = LastError();
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(handle->file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle->file.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = {ERROR_BAD_FILE_TYPE, "not a file on a disk"};
        return std::nullopt;
    }
    return BystanderFile(std::move(handle));
}

std::optional<std::size_t> BystanderFile::Read(char* data, std::size_t size, SystemError& error) {
    return ReadSome(m_handle->file.get(), data, size, error);
}

}  // namespace quildor::files
