/*
 * Reads a picture file, optionally refusing one whose width and height differ from a required
 * size.
 */
#include <kensa/PictureReader.h>

#include <utility>

#include <kensa/Errors.h>

namespace kensa {

void PictureReader::ReadPicture(const std::string& fileName, Bitmap24& into,
                                std::optional<PictureSize> required) {
    if (!required) return ReadPicture(fileName, into);
    Bitmap24 picture;
    // Reads into a local bitmap, so a mismatched size leaves `into` unchanged.
    ReadPicture(fileName, picture);
    const PictureSize size{picture.Width(), picture.Height()};
    if (size != *required) throw PictureSizeMismatch(fileName, *required, size);
    into = std::move(picture);
}

}  // namespace kensa
