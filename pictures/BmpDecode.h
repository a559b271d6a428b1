#pragma once
// Decodes every kind of bitmap picture the checks of BmpCheck.h accept: palettes of 1, 2, 4 and
// 8 bits, run-length coded or not; 16- and 32-bit pixels with the default channels (5-5-5 and
// 8-8-8) or with bit masks, alpha dropped; 24-bit pixels; rows stored bottom-up or top-down;
// Windows and OS/2 headers. Standard library only.
#include <cstdint>
#include <span>

#include <kensa/Bitmap24.h>
#include "pictures/BmpHeader.h"

namespace kensa {

// Decodes `file`, a whole bitmap file that ValidateBmp accepted and whose header is `header`,
// into `into`, which takes the picture's size. Channels narrower than 8 bits are widened by a
// shift, wider ones narrowed by one. Pixels that run-length codes skip (by a delta, an end of
// line before the row is full or an end of bitmap before the last row) take the colour of palette
// entry 0. Throws Error, leaving `into` as it was, only when the picture is too large to hold.
void DecodeBmp(const BmpHeader& header, std::span<const uint8_t> file, Bitmap24& into);

}  // namespace kensa
