// Fuzz target: the picture reader without Qt (FilePictureReader of <kensa/Pictures.h>). The
// input is written to a file without a suffix and read as that reader reads it: BMP (checked in
// full, then decoded by the own decoder), PNG through libpng, JPEG through libjpeg; anything else
// is refused. Only the memory a picture may take is smaller, as for the picture_reader target.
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
#include <optional>
#include <string>

#include <unistd.h>

#include <kensa/Errors.h>
#include "pictures/PictureFile.h"
#include "pictures/ReadWithoutQt.h"

namespace {

// Keeps every decode small: a fuzzed header can announce pictures of a gigabyte, which the
// reader takes but which would make each run take seconds.
constexpr int64_t kLargestDecodedBytes = int64_t{16} << 20;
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

void Read(const std::string& path, kensa::Bitmap24& into,
          std::optional<kensa::PictureSize> required = std::nullopt) {
    static kensa::FileBytes file;
    kensa::ReadRules rules = kensa::FileReaderRules(required);
    rules.size.decoderLimitBytes = kLargestDecodedBytes;
    kensa::ReadWithoutQt(path, rules, file, into);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ScratchFile();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    kensa::Bitmap24 picture(1, 1, kUntouched);
    try {
        Read(path, picture);
    } catch (const kensa::PictureError& e) {
        Require(picture.Width() == 1 && picture.Height() == 1 && picture.Pixel(0, 0) == kUntouched);
        Require(e.fileName() == path && !e.reason().empty());
        return 0;
    }
    Require(!picture.Empty());
    const kensa::PictureSize decoded{picture.Width(), picture.Height()};
    kensa::Bitmap24 again;
    Read(path, again, decoded);
    Require(again == picture);
    try {
        Read(path, again, kensa::PictureSize{decoded.width, decoded.height + 1});
        Require(false);
    } catch (const kensa::PictureSizeMismatch& e) {
        Require(e.declared() == decoded);
    }
    return 0;
}
