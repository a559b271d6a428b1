#pragma once
// What FilePictureReader (<kensa/Pictures.h>) does, with its rules given: bitmaps by the shared
// bitmap code, PNG through libpng, JPEG through libjpeg, every other format refused. Standard
// library, libpng and libjpeg.
#include <optional>
#include <string>

#include <kensa/Bitmap24.h>
#include <kensa/Geometry.h>
#include "pictures/PictureFile.h"
#include "pictures/PictureRead.h"

namespace kensa {

// FilePictureReader's rules: a file is read whole, so it may take no more memory than reading
// one picture may; a picture is bounded by that budget alone.
ReadRules FileReaderRules(std::optional<PictureSize> required);

// Reads `fileName` into `into` under `rules`, as ReadPictureWith does, PNG and JPEG files by the
// project's decoders. Throws PictureError naming the file and the reason.
void ReadWithoutQt(const std::string& fileName, const ReadRules& rules, FileBytes& file,
                   Bitmap24& into);

}  // namespace kensa
