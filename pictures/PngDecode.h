#pragma once
// Decodes a PNG file through libpng: palettes and gray levels are expanded to RGB, 16-bit
// samples rounded to 8 bits, and alpha (an alpha channel or a tRNS chunk) dropped, not blended,
// so that every pixel keeps the colour it was stored with. Nothing is printed: libpng's errors
// refuse the picture with libpng's own message, and its warnings (an ancillary chunk with a bad
// checksum, data after the image) leave the picture as it is read, as Qt's reader does.
#include <cstdint>
#include <span>

#include <kensa/Bitmap24.h>
#include "pictures/PictureLimits.h"

namespace kensa {

// Decodes `file`, the bytes of a whole PNG file, into `into`, which takes the picture's size.
// `checkSize` is called with the size from the IHDR chunk before room is made for the pixels.
// Throws PictureDataError for a file libpng refuses, or what `checkSize` throws; `into` is left
// as it was then.
void DecodePng(std::span<const uint8_t> file, const SizeCheck& checkSize, Bitmap24& into);

}  // namespace kensa
