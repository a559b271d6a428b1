// Fuzz target: the picture reader without Qt (<kensa/Pictures.h>). The input is written to a
// file without a suffix and read with FilePictureReader: BMP (checked in full, then decoded by
// the own decoder), PNG through libpng, JPEG through libjpeg; anything else is refused.
//
// A file is either read into a picture of its size or refused with PictureError naming it; the
// bitmap it was read into is left as it was on a refusal. A file that is read is read again
// with its own size required (the same picture) and with another size required (refused with
// PictureSizeMismatch naming the picture's size): what the header declares is what is decoded.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <kensa/Pictures.h>

namespace {

const kensa::Rgb kUntouched{1, 2, 3};

void Require(bool property) {
    if (!property) std::abort();
}

// One scratch file per process, removed at exit. The name is never destroyed, so that the
// exit handler can still use it.
const std::string& ScratchFile() {
    static const std::string* const path = [] {
        const auto file = std::filesystem::temp_directory_path() /
                          ("kensa-fuzz-file-picture-" + std::to_string(getpid()));
        auto* name = new std::string(file.string());
        std::atexit([] { std::remove(ScratchFile().c_str()); });
        return name;
    }();
    return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ScratchFile();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    kensa::FilePictureReader reader;
    kensa::Bitmap24 picture(1, 1, kUntouched);
    try {
        reader.ReadPicture(path, picture);
    } catch (const kensa::PictureError& e) {
        Require(picture.Width() == 1 && picture.Height() == 1 && picture.Pixel(0, 0) == kUntouched);
        Require(e.fileName() == path && !e.reason().empty());
        return 0;
    }
    Require(!picture.Empty());
    const kensa::PictureSize decoded{picture.Width(), picture.Height()};
    Require(kensa::ReadPicture(path, decoded) == picture);
    try {
        const kensa::PictureSize other{decoded.width, decoded.height + 1};
        reader.ReadPicture(path, picture, other);
        Require(false);
    } catch (const kensa::PictureSizeMismatch& e) {
        Require(e.declared() == decoded);
    }
    return 0;
}
