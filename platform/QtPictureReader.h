#pragma once
// The toolkit side of picture input: reads a file with Qt's image reader into a Bitmap24.
#include <string>

#include "imaging/ImageProcess.h"

namespace kensa {

class QtPictureReader : public PictureReader {
public:
    // Reads `fileName` (UTF-8) and converts it to 24 bits per pixel. Throws PictureError naming
    // the file and the reason; `into` is unchanged then.
    void ReadPicture(const std::string& fileName, Bitmap24& into) override;
};

}  // namespace kensa
