#pragma once
// Decodes the bitmap pictures that are not handed to Qt's reader: run-length pictures, whose
// skipped pixels Qt's decoder leaves undefined; uncompressed 24-bit pictures, whose rows are
// stored exactly as a Bitmap24 holds them; bit-field pictures (compression 3 and 6), whose
// channels of more than 8 bits Qt's decoder can lose; and the other valid kinds Qt's decoder
// refuses: 2-bit palette pictures and info headers of 16 (OS/2 2.x short), 52 and 56 bytes.
// Standard library only.
#include <cstdint>
#include <span>

#include <kensa/Bitmap24.h>
#include "platform/BmpHeader.h"

namespace kensa {

// Whether DecodeBmp decodes this picture.
bool DecodesBmpItself(const BmpHeader& header);

// Decodes `file`, a whole bitmap file that ValidateBmp accepted and whose header is `header`,
// into `into`, which takes the picture's size. Pixels that run-length codes skip (by a delta, an
// end of line before the row is full or an end of bitmap before the last row) take the colour of
// palette entry 0. Throws Error, leaving `into` as it was, only when the picture is too
// large to hold.
void DecodeBmp(const BmpHeader& header, std::span<const uint8_t> file, Bitmap24& into);

}  // namespace kensa
