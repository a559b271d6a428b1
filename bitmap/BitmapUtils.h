#pragma once
#include <memory>

#include <kensa/Bitmap24.h>

namespace kensa {

// Area-averaging resample of `source` to newWidth x newHeight (both at least 1).
// Throws AssertionError when the source has no pixels.
std::unique_ptr<Bitmap24> ResampleBitmap(const Bitmap24& source, int newWidth, int newHeight);

}  // namespace kensa
