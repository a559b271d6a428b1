// Fuzz target: the picture reader. The input is written to a file without a suffix and read
// with ReadPicture, so Qt picks the format from the content: BMP (with the strict bitmap check
// first), PNG, JPEG, GIF, ICO, PBM/PGM/PPM, XBM, XPM. What every reading must do:
// fuzz/PictureReadingCheck.h.
#include <QImageReader>

#include <cstdint>
#include <optional>
#include <string>

#include "PictureReadingCheck.h"
#include "platform/QtPictureReader.h"

namespace {

// Keeps every decode small: a fuzzed header can announce pictures of gigabytes.
constexpr int kAllocationLimitMegabytes = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool limited = [] {
        QImageReader::setAllocationLimit(kAllocationLimitMegabytes);
        return true;
    }();
    (void)limited;
    kensa::fuzz::CheckPictureReading(
        data, size, kensa::fuzz::PictureScratchFile("kensa-fuzz-picture-"),
        [](const std::string& path, kensa::Bitmap24& into, std::optional<kensa::PictureSize> required) {
            kensa::QtPictureReader().ReadPicture(path, into, required);
        });
    return 0;
}
