// The floor of the work, as a program of its own so that its start costs
// what a small program's does and no more: what any converter must do, and
// nothing else. It reads the table (hot: the rounds before left it in
// memory) and writes the output's bytes, taken from a file made once
// before the rounds, durably as quildor-convert does: an unnamed new file
// in the target's folder (a hidden one where the file system has none),
// the disk started after every MiB (sync_file_range), fsync, a name for
// it, that name over the target's, the folder's entry made durable.
//   quildor-bench-floor TABLE BYTES TARGET
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

int Fail() {
    std::perror("quildor-bench-floor");
    return 1;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: quildor-bench-floor TABLE BYTES TARGET\n", stderr);
        return 2;
    }
    const std::string target = argv[3];
    const std::string folder = FolderOf(target);
    const std::string hidden = folder + "/.quildor-floor-" + std::to_string(::getpid());
    const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    const int bytes = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (in < 0 || bytes < 0 || directory < 0) return Fail();
    bool unnamed = true;
    int out = ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (out < 0) {
        unnamed = false;
        out = ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    if (out < 0) return Fail();
    static char block[1 << 20];
    while (::read(in, block, sizeof block) > 0) {}
    off_t written = 0;
    for (ssize_t got; (got = ::read(bytes, block, sizeof block)) > 0;) {
        for (ssize_t done = 0; done < got;) {
            const ssize_t wrote = ::write(out, block + done, static_cast<std::size_t>(got - done));
            if (wrote <= 0) return Fail();
            done += wrote;
        }
        (void)::sync_file_range(out, written, got, SYNC_FILE_RANGE_WRITE);
        written += got;
    }
    if (::fsync(out) != 0) return Fail();
    if (unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(out);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) != 0) return Fail();
    }
    if (::close(out) != 0 || ::rename(hidden.c_str(), target.c_str()) != 0 || ::fsync(directory) != 0) return Fail();
    ::close(directory);
    ::close(bytes);
    ::close(in);
    return 0;
}
