// Fuzz target: the picture reader without Qt (FilePictureReader of <kensa/Pictures.h>). The
// input is written to a file without a suffix and read as that reader reads it: BMP (checked in
// full, then decoded by the own decoder), PNG through libpng, JPEG through libjpeg; anything else
// is refused. Only the memory a picture may take is smaller, as for the picture_reader target.
// What every reading must do: fuzz/PictureReadingCheck.h.
#include <cstdint>
#include <optional>
#include <string>

#include "PictureReadingCheck.h"
#include "pictures/PictureFile.h"
#include "pictures/ReadWithoutQt.h"

namespace {

// Keeps every decode small: a fuzzed header can announce pictures of a gigabyte, which the
// reader takes but which would make each run take seconds.
constexpr int64_t kLargestDecodedBytes = int64_t{16} << 20;

void Read(const std::string& path, kensa::Bitmap24& into, std::optional<kensa::PictureSize> required) {
    static kensa::FileBytes file;
    kensa::ReadRules rules = kensa::FileReaderRules(required);
    rules.size.decoderLimitBytes = kLargestDecodedBytes;
    kensa::ReadWithoutQt(path, rules, file, into);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kensa::fuzz::CheckPictureReading(data, size, kensa::fuzz::PictureScratchFile("kensa-fuzz-file-picture-"), Read);
    return 0;
}
