#include "quildor/mathcad_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "quildor/file_failure.h"

namespace quildor {
namespace {

constexpr const char* kTableName = "reinf.prn";
constexpr char kCtrlZ = 26;
constexpr std::size_t kReadChunk = 1 << 20;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

}  // namespace

struct MathcadTable::Impl {
    int fd = -1;
    std::string fullPath;
    std::vector<char> buffer = std::vector<char>(kReadChunk);
    std::size_t position = 0;
    std::size_t length = 0;
    bool dataEnded = false;  // end of file or a Ctrl-Z reached

    ~Impl() {
        if (fd >= 0) ::close(fd);
    }

    // Refills the buffer; false when no data is left.
    bool Fill() {
        if (dataEnded || fd < 0) return false;
        ssize_t got;
        do {
            got = ::read(fd, buffer.data(), buffer.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0) throw FileFailure(FileFailure::Cause::Unknown, fullPath, errno);
        position = 0;
        length = static_cast<std::size_t>(got);
        if (got == 0) {
            dataEnded = true;
            return false;
        }
        if (const void* z = std::memchr(buffer.data(), kCtrlZ, length)) {
            length = static_cast<std::size_t>(static_cast<const char*>(z) - buffer.data());
            dataEnded = true;
        }
        return length != 0;
    }
};

MathcadTable::MathcadTable(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
MathcadTable::MathcadTable(MathcadTable&&) noexcept = default;
MathcadTable& MathcadTable::operator=(MathcadTable&&) noexcept = default;
MathcadTable::~MathcadTable() = default;

const std::string& MathcadTable::fullPath() const noexcept { return m_impl->fullPath; }
int MathcadTable::descriptor() const noexcept { return m_impl->fd; }

void MathcadTable::Close() {
    if (m_impl->fd >= 0) ::close(m_impl->fd);
    m_impl->fd = -1;
    m_impl->dataEnded = true;
    m_impl->position = m_impl->length = 0;
}

std::string MathcadTablePath(const std::string& workDir) {
    const std::string exact = workDir + "/" + kTableName;
    struct stat info;
    if (::lstat(exact.c_str(), &info) == 0 || errno != ENOENT) return exact;

    // Mathcad may have written the name in capitals: take the first file,
    // in name order, whose name is the table's ignoring case.
    std::vector<std::string> candidates;
    std::error_code error;
    for (std::filesystem::directory_iterator it(workDir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (SameIgnoringCase(name, kTableName) && it->is_regular_file(error)) {
            candidates.push_back(name);
        }
    }
    if (candidates.empty()) return exact;
    std::sort(candidates.begin(), candidates.end());
    return workDir + "/" + candidates.front();
}

std::optional<MathcadTable> OpenMathcadTable(const std::string& workDir) {
    const std::string path = MathcadTablePath(workDir);
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    auto impl = std::make_unique<MathcadTable::Impl>();
    impl->fd = fd;
    impl->fullPath = AbsolutePath(path);
    return MathcadTable(std::move(impl));
}

bool ReadTableLine(MathcadTable& table, std::string& line) {
    MathcadTable::Impl& in = *table.m_impl;
    line.clear();
    for (;;) {
        if (in.position == in.length && !in.Fill()) return !line.empty();
        const char* begin = in.buffer.data() + in.position;
        const std::size_t available = in.length - in.position;
        const void* found = std::memchr(begin, '\n', available);
        if (found == nullptr) {
            line.append(begin, available);
            in.position = in.length;
            continue;
        }
        const auto taken = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
        line.append(begin, taken);
        in.position += taken + 1;
        // Text mode: CR LF is one newline; a CR on its own stays as it is.
        if (!line.empty() && line.back() == '\r') {
            line.back() = '\n';
        } else {
            line.push_back('\n');
        }
        return true;
    }
}

}  // namespace quildor
