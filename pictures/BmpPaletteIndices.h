#pragma once
// Checks that the pixels of a palette picture name entries its palette has. Throws
// BmpFormatError for the first that does not. Standard library only.
#include <cstdint>
#include <span>

#include "pictures/BmpHeader.h"

namespace kensa {

// `x` and `y` place the pixel for the message, y counted from the top.
void CheckPaletteIndex(uint32_t index, int64_t paletteEntries, int64_t x, int64_t y);

// Every pixel of uncompressed 1-, 2-, 4- or 8-bit rows (other pictures have no palette to
// check against); `pixels` holds the stored rows.
void CheckPaletteIndices(const BmpHeader& header, std::span<const uint8_t> pixels);

}  // namespace kensa
