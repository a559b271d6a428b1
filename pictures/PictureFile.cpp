/*
 * Reads a whole picture file into a reused buffer, refusing anything that is not a non-empty
 * regular file within a size limit. ReadPictureFile checks the path with stat, to say why it
 * cannot be reached or what else it is. It then opens the path without blocking and checks the
 * opened descriptor again with fstat, so the checks hold for the file that is actually read. Every
 * refusal goes through Fail as a PictureError carrying the file name. FileBytes keeps its memory
 * between reads unless a file needs more, or less than a quarter, of it.
 */
#include "pictures/PictureFile.h"

#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <kensa/Errors.h>

namespace kensa {

namespace {

// Memory kept for a file may be this many times larger than the file.
constexpr size_t kLargestSpareFactor = 4;

// Marked noreturn, so a caller such as OpenForReading may end on a Fail call without a return
// value.
[[noreturn]] void Fail(const std::string& fileName, const std::string& reason) {
    throw PictureError(fileName, reason);
}

std::string SystemMessage(int error) { return std::generic_category().message(error); }

bool IsSymbolicLink(const std::string& fileName) {
    struct stat link {};
    return ::lstat(fileName.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
}

std::string WhyUnreachable(const std::string& fileName, int error) {
    switch (error) {
        case ENOENT:
            // stat follows symbolic links, so ENOENT also comes from a link whose target is gone;
            // lstat, which does not follow the link, tells the two cases apart.
            return IsSymbolicLink(fileName)
                       ? "the file is a symbolic link to something that does not exist"
                       : "the file does not exist";
        case ELOOP:
            return "the path is a symbolic link loop (too many levels of symbolic links)";
        case EACCES:
            return "permission denied: a folder on the path cannot be searched";
        case ENOTDIR:
            return "a part of the path that should be a folder is not one";
        case ENAMETOOLONG:
            return "the file name is too long";
        default:
            return "the file cannot be reached: " + SystemMessage(error);
    }
}

// What a path that is not a regular file is.
std::string WhatItIs(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder (directory)";
    if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// Called twice: once on the path's stat result before opening, and again on the fstat result of
// the opened descriptor.
void CheckRegular(const std::string& fileName, const struct stat& status) {
    if (!S_ISREG(status.st_mode))
        Fail(fileName, "it is " + WhatItIs(status.st_mode) + ", not a regular file");
}

void CheckSize(const std::string& fileName, const struct stat& status, uint64_t largestSize, std::string_view kind) {
    const auto size = static_cast<uint64_t>(status.st_size);
    // An empty file is refused before the limit is compared, so it is reported as empty whatever
    // `largestSize` is.
    if (size == 0) Fail(fileName, "the file is empty (0 bytes)");
    if (size > largestSize)
        Fail(fileName, "the file has " + std::to_string(size) + " bytes, more than the limit of " +
                           std::to_string(largestSize) + " bytes for " + std::string(kind));
}

// Closes the descriptor when it goes.
class OpenFile {
public:
    // Built only from a descriptor that OpenForReading returned, since that function throws on
    // failure. With copying deleted, the descriptor is closed exactly once.
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    ~OpenFile() { ::close(descriptor_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// Non-blocking, so that a file replaced by a pipe after the check cannot make the open wait.
int OpenForReading(const std::string& fileName) {
    const int descriptor = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor >= 0) return descriptor;
    const int error = errno;
    // EPERM is reported as a permission refusal as well, so both errno values give the same
    // message.
    if (error == EACCES || error == EPERM)
        Fail(fileName, "permission denied: the file cannot be opened for reading");
    Fail(fileName, "the file cannot be opened for reading: " + SystemMessage(error));
}

// Loops until the buffer holds as many bytes as fstat reported, because read may return fewer.
// EINTR is retried. A return of 0 before then means the file shrank after fstat. A file that grew
// is read only up to its earlier size.
void ReadAll(const std::string& fileName, int descriptor, FileBytes& bytes) {
    size_t done = 0;
    while (done < bytes.Size()) {
        const ssize_t count = ::read(descriptor, bytes.Data() + done, bytes.Size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) Fail(fileName, "the file could not be read: " + SystemMessage(errno));
        if (count == 0) Fail(fileName, "the file became shorter while it was read");
        done += static_cast<size_t>(count);
    }
}

}  // namespace

void FileBytes::Resize(size_t size) {
    // Example: with a capacity of 4000, a size of 900 reallocates (900 < 1000), while 1000 to 4000
    // reuse the memory. make_unique_for_overwrite leaves the new bytes uninitialised; ReadAll then
    // fills every byte.
    if (size > capacity_ || size < capacity_ / kLargestSpareFactor) {
        data_ = std::make_unique_for_overwrite<uint8_t[]>(size);
        capacity_ = size;
    }
    size_ = size;
}

void ReadPictureFile(const std::string& fileName, uint64_t largestSize, FileBytes& into, std::string_view kind) {
    struct stat status {};
    // errno is read at once, before anything else can change it.
    if (::stat(fileName.c_str(), &status) != 0) Fail(fileName, WhyUnreachable(fileName, errno));
    CheckRegular(fileName, status);
    const OpenFile file(OpenForReading(fileName));
    // The path may have been replaced since it was looked at; what counts is what was opened.
    if (::fstat(file.Descriptor(), &status) != 0)
        Fail(fileName, "the file cannot be examined: " + SystemMessage(errno));
    CheckRegular(fileName, status);
    CheckSize(fileName, status, largestSize, kind);
    // The cast is safe from overflow here: CheckSize has just ensured the size is between 1 and
    // `largestSize`.
    into.Resize(static_cast<size_t>(status.st_size));
    ReadAll(fileName, file.Descriptor(), into);
}

}  // namespace kensa
