#pragma once
// Where an inspector's pictures come from when they are named by file.
#include <optional>
#include <string>

#include <kensa/Bitmap24.h>
#include <kensa/Geometry.h>

namespace kensa {

// Reads a picture file into a 24-bit bitmap. Throws PictureError (<kensa/Errors.h>) naming the
// file and the reason, and leaves `into` unchanged, when the file cannot be read.
class PictureReader {
public:
    virtual ~PictureReader() = default;
    virtual void ReadPicture(const std::string& fileName, Bitmap24& into) = 0;
    // The same for a picture that must have the size `required` (any size when empty): one of
    // another size is refused with PictureSizeMismatch, `into` unchanged. A reader that can
    // tell the size from the file's header refuses it there, before decoding; this one reads
    // the picture whole and then compares.
    virtual void ReadPicture(const std::string& fileName, Bitmap24& into,
                             std::optional<PictureSize> required);
};

}  // namespace kensa
