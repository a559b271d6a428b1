#pragma once
// What both picture readers' fuzz targets require of a reading, whatever the bytes: a file is
// either read into a picture of its size or refused with PictureError naming it, the bitmap it
// was read into left as it was; a file that is read is read again with its own size required
// (the same picture) and with another size required (refused with PictureSizeMismatch naming
// the picture's size): what the header declares is what is decoded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include <kensa/Bitmap24.h>
#include <kensa/Errors.h>

namespace kensa::fuzz {

inline void Require(bool property) {
    if (!property) std::abort();
}

// One scratch file per process under `prefix`, removed at exit. The name is never destroyed,
// so that the exit handler can still use it.
inline const std::string& PictureScratchFile(const char* prefix) {
    static const std::string* const path = [prefix] {
        auto* name = new std::string(
            (std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))).string());
        std::atexit([] { std::remove(PictureScratchFile(nullptr).c_str()); });
        return name;
    }();
    return *path;
}

// Writes the input to `path` and reads it with `read(path, into, required)` as said above.
template <typename Read>
void CheckPictureReading(const uint8_t* data, size_t size, const std::string& path, const Read& read) {
    const Rgb untouched{1, 2, 3};
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Bitmap24 picture(1, 1, untouched);
    try {
        read(path, picture, std::nullopt);
    } catch (const PictureError& e) {
        Require(picture.Width() == 1 && picture.Height() == 1 && picture.Pixel(0, 0) == untouched);
        Require(e.fileName() == path && !e.reason().empty());
        return;
    }
    Require(!picture.Empty());
    const PictureSize decoded{picture.Width(), picture.Height()};
    Bitmap24 again;
    read(path, again, decoded);
    Require(again == picture);
    try {
        read(path, again, PictureSize{decoded.width + 1, decoded.height});
        Require(false);
    } catch (const PictureSizeMismatch& e) {
        Require(e.declared() == decoded);
    }
}

}  // namespace kensa::fuzz
