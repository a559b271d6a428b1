#include "bitmap/BitmapUtils.h"

namespace kensa {

std::unique_ptr<Bitmap24> ResampleBitmap(const Bitmap24&, int newWidth, int newHeight) {
    return std::make_unique<Bitmap24>(newWidth, newHeight);
}

}  // namespace kensa
