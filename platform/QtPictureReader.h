#pragma once
// The toolkit side of picture input: reads a picture file into a Bitmap24. Bitmap files are
// checked in full and decoded by the project's own bitmap code, PNG files by its libpng decoder
// (pictures/, as the reader without Qt does), every other picture by Qt's image reader from the
// file's bytes in memory. Bitmaps and PNG files are decoded side by side on several threads;
// Qt's decoders take their turns.
#include <optional>
#include <string>

#include <kensa/PictureReader.h>
#include "pictures/PictureFile.h"

namespace kensa {

class QtPictureReader : public PictureReader {
public:
    // Reads `fileName` (UTF-8), which must be a regular file, and converts it to 24 bits per
    // pixel. A file name ending in ".dib" holds a bitmap without its file header. Throws
    // PictureError naming the file and the reason; `into` is unchanged then. The size the
    // file's header declares is checked before the picture is decoded: a picture that would take
    // more than 1 GB to read (more than 8192 x 8192 pixels) or more than Qt's allocation limit
    // is refused, and so, with PictureSizeMismatch, is one whose size is not `required`.
    void ReadPicture(const std::string& fileName, Bitmap24& into) override;
    void ReadPicture(const std::string& fileName, Bitmap24& into,
                     std::optional<PictureSize> required) override;

private:
    FileBytes file_;  // the last file's bytes; its memory serves the next file
};

}  // namespace kensa
