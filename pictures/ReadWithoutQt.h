#pragma once
// What FilePictureReader (<kensa/Pictures.h>) does, with its rules given: bitmaps by the shared
// bitmap code, PNG through libpng, JPEG through libjpeg, every other format refused. Standard
// library, libpng and libjpeg.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <kensa/Bitmap24.h>
#include <kensa/Geometry.h>
#include "pictures/PictureFile.h"
#include "pictures/PictureRead.h"

namespace kensa {

// FilePictureReader's rules: a file is read whole, so it may take no more memory than reading
// one picture may; a picture is bounded by that budget alone.
ReadRules FileReaderRules(std::optional<PictureSize> required);

// Decodes `bytes`, the contents of the PNG file `fileName`, into `into` under `rules`: libpng,
// with no global state, so that several threads may decode at once. Throws PictureError naming
// the file and the reason.
void ReadPngData(const std::string& fileName, std::span<const uint8_t> bytes, const SizeRules& rules,
                 Bitmap24& into);

// Reads `fileName` into `into` under `rules`, as ReadPictureWith does, PNG and JPEG files by the
// project's decoders. Throws PictureError naming the file and the reason.
void ReadWithoutQt(const std::string& fileName, const ReadRules& rules, FileBytes& file,
                   Bitmap24& into);

}  // namespace kensa
