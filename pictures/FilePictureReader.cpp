/*
 * Reads picture files through ReadWithoutQt. Each reader owns one FileBytes object, which it
 * passes to every read it makes. The free ReadPicture makes a temporary reader for a single call.
 */
#include <kensa/Pictures.h>

#include "pictures/PictureFile.h"
#include "pictures/ReadWithoutQt.h"

namespace kensa {

FilePictureReader::FilePictureReader() : file_(std::make_unique<FileBytes>()) {}
FilePictureReader::~FilePictureReader() = default;
FilePictureReader::FilePictureReader(FilePictureReader&&) noexcept = default;
FilePictureReader& FilePictureReader::operator=(FilePictureReader&&) noexcept = default;

void FilePictureReader::ReadPicture(const std::string& fileName, Bitmap24& into) {
    ReadPicture(fileName, into, std::nullopt);
}

void FilePictureReader::ReadPicture(const std::string& fileName, Bitmap24& into,
                                    std::optional<PictureSize> required) {
    // A reader that was moved from has a null file_, so it gets a new FileBytes object before it
    // reads.
    if (!file_) file_ = std::make_unique<FileBytes>();  // moved from
    ReadWithoutQt(fileName, FileReaderRules(required), *file_, into);
}

Bitmap24 ReadPicture(const std::string& fileName, std::optional<PictureSize> required) {
    Bitmap24 picture;
    FilePictureReader().ReadPicture(fileName, picture, required);
    return picture;
}

}  // namespace kensa
