#pragma once
// Checks a whole bitmap file before it is decoded: its headers, the layout they give the file
// and, for palette and run-length pictures, the pixel data itself. Linear in the file size and
// allocation-free but for the message of a defect. Standard library only.
#include <cstdint>
#include <span>

#include "pictures/BmpHeader.h"

namespace kensa {

// Throws BmpFormatError with the first defect found in `file`, the bytes of a whole file:
// CheckBmpHeaders, then CheckBmpData.
void ValidateBmp(std::span<const uint8_t> file);

// The headers alone, in the order their fields come (the info header's size before what it
// holds); returns them when they are sound.
BmpHeader CheckBmpHeaders(std::span<const uint8_t> file);

// The layout the sound `header` gives `file` and the pixel data of palette and run-length
// pictures.
void CheckBmpData(const BmpHeader& header, std::span<const uint8_t> file);

}  // namespace kensa
