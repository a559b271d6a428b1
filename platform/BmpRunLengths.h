#pragma once
// Follows the codes of RLE4 and RLE8 pixel data the way a decoder places them, without storing a
// pixel, and throws BmpFormatError for the first code that leaves the picture, names a colour the
// palette lacks or is cut off. Standard library only.
#include <cstdint>
#include <span>

#include "platform/BmpHeader.h"

namespace kensa {

// `header` has passed CheckBmpHeaderFields; `data` holds the pixel data from its first code to
// its end as the header states it.
void CheckRunLengthData(const BmpHeader& header, std::span<const uint8_t> data);

}  // namespace kensa
