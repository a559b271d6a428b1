#include <kensa/Pictures.h>

#include <cstdint>
#include <span>

#include "pictures/JpegDecode.h"
#include "pictures/PictureDataError.h"
#include "pictures/PictureFile.h"
#include "pictures/PictureHeaders.h"
#include "pictures/PictureLimits.h"
#include "pictures/PictureRead.h"
#include "pictures/PngDecode.h"

namespace kensa {

namespace {

// A file is read whole into memory: it may take no more than reading one picture may.
constexpr uint64_t kLargestFileBytes = kPictureBudgetBytes;

SizeCheck CheckingAgainst(const std::string& fileName, const SizeRules& rules) {
    return [&fileName, &rules](DeclaredSize size) { CheckDeclaredSize(fileName, size, rules); };
}

// The chunks are walked before libpng reads them: a chunk claiming more bytes than the file has
// is refused, as the window's reader refuses it, before anything is decoded.
void ReadPng(const std::string& fileName, std::span<const uint8_t> bytes, const SizeRules& rules,
             Bitmap24& into) {
    CheckDeclaredSize(fileName, WalkPngChunks(bytes), rules);
    DecodePng(bytes, CheckingAgainst(fileName, rules), into);
}

void ReadJpeg(const std::string& fileName, std::span<const uint8_t> bytes,
              const SizeRules& rules, Bitmap24& into) {
    if (const std::optional<DeclaredSize> size = JpegDeclaredSize(bytes))
        CheckDeclaredSize(fileName, *size, rules);
    DecodeJpeg(bytes, CheckingAgainst(fileName, rules), into);
}

void ReadPngOrJpeg(const std::string& fileName, std::span<const uint8_t> bytes,
                   const SizeRules& rules, Bitmap24& into) {
    try {
        if (IsPng(bytes))
            ReadPng(fileName, bytes, rules, into);
        else if (IsJpeg(bytes))
            ReadJpeg(fileName, bytes, rules, into);
        else
            throw PictureError(fileName, "the file is not a BMP, PNG or JPEG picture");
    } catch (const PictureDataError& defect) {
        throw PictureError(fileName, defect.what());
    }
}

}  // namespace

FilePictureReader::FilePictureReader() : file_(std::make_unique<FileBytes>()) {}
FilePictureReader::~FilePictureReader() = default;
FilePictureReader::FilePictureReader(FilePictureReader&&) noexcept = default;
FilePictureReader& FilePictureReader::operator=(FilePictureReader&&) noexcept = default;

void FilePictureReader::ReadPicture(const std::string& fileName, Bitmap24& into) {
    ReadPicture(fileName, into, std::nullopt);
}

void FilePictureReader::ReadPicture(const std::string& fileName, Bitmap24& into,
                                    std::optional<PictureSize> required) {
    if (!file_) file_ = std::make_unique<FileBytes>();  // moved from
    const ReadRules rules{kLargestFileBytes, {required, std::nullopt}};
    ReadPictureWith(fileName, rules, *file_, into,
                    [&](std::span<const uint8_t> bytes, Bitmap24& picture) {
                        ReadPngOrJpeg(fileName, bytes, rules.size, picture);
                    });
}

Bitmap24 ReadPicture(const std::string& fileName, std::optional<PictureSize> required) {
    Bitmap24 picture;
    FilePictureReader().ReadPicture(fileName, picture, required);
    return picture;
}

}  // namespace kensa
