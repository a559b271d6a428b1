#pragma once
// The toolkit side of picture input: reads a picture file into a Bitmap24. Bitmap files are
// checked in full; run-length and 24-bit ones are decoded here, every other picture by Qt's
// image reader from the file's bytes in memory.
#include <string>

#include "imaging/InspectionEngine.h"
#include "platform/PictureFile.h"

namespace kensa {

class QtPictureReader : public PictureReader {
public:
    // Reads `fileName` (UTF-8), which must be a regular file, and converts it to 24 bits per
    // pixel. A file name ending in ".dib" holds a bitmap without its file header. Throws
    // PictureError naming the file and the reason; `into` is unchanged then.
    void ReadPicture(const std::string& fileName, Bitmap24& into) override;

private:
    FileBytes file_;  // the last file's bytes; its memory serves the next file
};

}  // namespace kensa
