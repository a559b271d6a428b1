#pragma once
// Checks the fields of a bitmap file's headers against the values bitmaps can have and against
// each other. Throws BmpFormatError with the first defect found. Standard library only.
#include "pictures/BmpHeader.h"

namespace kensa {

void CheckBmpHeaderFields(const BmpHeader& header);

}  // namespace kensa
