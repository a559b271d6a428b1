#pragma once
// Decodes a JPEG file through libjpeg (libjpeg-turbo) with the settings Qt's reader uses, so that
// both give the same pixels: the accurate integer transform and smooth chroma upsampling. Gray
// pictures become gray RGB; CMYK and YCCK ones are taken as Adobe writes them (inverted). Every
// error and every warning (a file cut short, damaged data) refuses the picture with libjpeg's
// own message, as Qt's reader refuses them; nothing is printed.
#include <cstdint>
#include <span>

#include <kensa/Bitmap24.h>
#include "pictures/PictureLimits.h"

namespace kensa {

// Decodes `file`, the bytes of a whole JPEG file, into `into`, which takes the picture's size.
// `checkSize` is called with the size from the frame header before room is made for the pixels.
// Throws PictureDataError for a file libjpeg refuses or warns about, or what `checkSize` throws;
// `into` is left as it was then.
void DecodeJpeg(std::span<const uint8_t> file, const SizeCheck& checkSize, Bitmap24& into);

}  // namespace kensa
