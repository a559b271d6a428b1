#pragma once
// Reads a picture file whole. Only a regular file is read: a folder, a named pipe, a device or a
// socket is refused before anything is read from it (reading a pipe can wait for ever), and each
// refusal names what the path is. POSIX and the standard library only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kensa {

// The bytes of one file.
class FileBytes {
public:
    FileBytes() = default;
    explicit FileBytes(size_t size);  // `size` bytes, not yet written

    std::span<const uint8_t> Bytes() const { return {data_.get(), size_}; }
    uint8_t* Data() { return data_.get(); }
    size_t Size() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
};

// Reads the file `fileName` (UTF-8). Throws PictureError naming the file and the reason: it does
// not exist, is a loop of symbolic links, cannot be reached or read (permission denied), is not
// a regular file, is empty, has more than `largestSize` bytes, or fails while it is read.
FileBytes ReadPictureFile(const std::string& fileName, uint64_t largestSize);

}  // namespace kensa
