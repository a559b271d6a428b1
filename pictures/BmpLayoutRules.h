#pragma once
// Checks that the parts of a bitmap file its headers describe fit in the file. Each check throws
// BmpFormatError with the first defect it finds. Standard library only.
#include <cstdint>

#include "pictures/BmpHeader.h"

namespace kensa {

// The info header has a size some bitmap header has, and the file holds all of it.
void CheckBmpHeadersFit(const BmpHeader& header, int64_t fileSize);

// The palette ends before the pixel data starts, and the file holds the pixel data and as many
// bytes as the headers state.
void CheckBmpDataFits(const BmpHeader& header, int64_t fileSize);

}  // namespace kensa
