#pragma once
// Follows the codes of RLE4 and RLE8 pixel data the way a decoder places them and throws
// BmpFormatError for the first code that leaves the picture, names a colour the palette lacks or
// is cut off; the same walk decodes the pixels. Standard library only.
#include <cstdint>
#include <span>

#include "pictures/BmpHeader.h"

namespace kensa {

// `header` has passed CheckBmpHeaderFields; `data` holds the pixel data from its first code to
// its end as the header states it.
void CheckRunLengthData(const BmpHeader& header, std::span<const uint8_t> data);

// Checks as CheckRunLengthData does and stores the palette index of every pixel the codes give in
// `indices`: width x height entries, rows from the top. Pixels the codes skip (by a delta, an end
// of line before the row is full or an end of bitmap before the last row) keep what `indices`
// held.
void DecodeRunLengthData(const BmpHeader& header, std::span<const uint8_t> data,
                         std::span<uint8_t> indices);

}  // namespace kensa
