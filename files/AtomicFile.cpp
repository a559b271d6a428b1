#include "files/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace kensa {

namespace {

constexpr mode_t kFileMode = 0644;  // less the umask, as open(2) applies it
constexpr int kNameAttempts = 100;  // temporary names tried before giving up
constexpr const char* kTemporaryPrefix = ".kensa-";
constexpr const char* kTemporarySuffix = ".tmp";

std::string Reason(int error) { return std::strerror(error); }

// The folder part of `path` with its final '/', or "" for a name in the current folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A short name of its own, whatever the length of the target's name, so that it always fits.
std::string TemporaryName(const std::string& folder) {
    thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(getpid()));
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    constexpr size_t kLength = 12;
    std::string name = folder + kTemporaryPrefix;
    for (size_t i = 0; i < kLength; ++i) name += kDigits[random() % (sizeof kDigits - 1)];
    return name + kTemporarySuffix;
}

// Creates a new temporary file beside the target: O_EXCL makes it a file of its own (a name
// taken, even by a symbolic link, is refused, and another is tried) and O_NOFOLLOW makes sure.
int CreateTemporary(const std::string& path, std::string& temporary) {
    const std::string folder = FolderOf(path);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary = TemporaryName(folder);
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) throw WriteError(path, Reason(errno));
    }
    throw WriteError(path, "no free temporary name in its folder");
}

// Writes every byte; returns 0 or the errno of the failed write.
int WriteAll(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return 0;
}

// Writes, flushes to the disk and closes; returns 0 or the errno of the first failure. The
// descriptor is closed either way.
int WriteAndClose(int fd, std::span<const std::byte> bytes) {
    int error = WriteAll(fd, bytes);
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

// The rename is on the disk only once its folder is. A file system that cannot flush a
// folder says EINVAL; there is nothing more to do then.
int FlushFolder(const std::string& path) {
    const std::string folder = FolderOf(path);
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return error;
}

// rename(2) replaces whatever is at `path` (a symbolic link included) without following it;
// renameat2's RENAME_NOREPLACE refuses to.
int MoveIntoPlace(const std::string& temporary, const std::string& path, ExistingFile existing) {
    const int status = existing == ExistingFile::Replace
                           ? rename(temporary.c_str(), path.c_str())
                           : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    return status == 0 ? 0 : errno;
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::span<const std::byte> bytes, ExistingFile existing) {
    std::string temporary;
    const int fd = CreateTemporary(path, temporary);
    int error = WriteAndClose(fd, bytes);
    if (error == 0) error = MoveIntoPlace(temporary, path, existing);
    if (error != 0) {
        unlink(temporary.c_str());
        throw WriteError(path, error == EEXIST ? "the file exists already" : Reason(error));
    }
    if ((error = FlushFolder(path)) != 0) throw WriteError(path, Reason(error));
}

}  // namespace kensa
