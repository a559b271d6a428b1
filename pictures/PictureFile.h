#pragma once
// Reads a picture file whole. Only a regular file is read: a folder, a named pipe, a device or a
// socket is refused before anything is read from it (reading a pipe can wait for ever), and each
// refusal names what the path is. POSIX and the standard library only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kensa {

// The bytes of one file. The memory is kept from file to file while it is large enough (and not
// far too large): fresh memory costs a page fault per page on first touch, which for a large
// picture costs more than reading it.
class FileBytes {
public:
    std::span<const uint8_t> Bytes() const { return {data_.get(), size_}; }
    uint8_t* Data() { return data_.get(); }
    size_t Size() const { return size_; }

    // Makes room for `size` bytes, whose values are then undefined.
    void Resize(size_t size);

private:
    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Reads the file `fileName` (UTF-8) into `into`. Throws PictureError naming the file and the
// reason: it does not exist, is a loop of symbolic links, cannot be reached or read (permission
// denied), is not a regular file, is empty, has more than `largestSize` bytes, or fails while it
// is read.
// `kind` names what the file is to be in that refusal ("a picture file", "a recipe").
void ReadPictureFile(const std::string& fileName, uint64_t largestSize, FileBytes& into,
                     std::string_view kind = "a picture file");

}  // namespace kensa
