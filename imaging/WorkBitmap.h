#pragma once
// Filling the engine's 320 x 240 working bitmap from the loaded picture.
#include "bitmap/Bitmap24.h"
#include "imaging/ImageData.h"

namespace kensa {

// The reference window `window` of bmpSource, pixel for pixel, onto the whole of bmpWork; a
// picture of exactly 320 x 240 (SrcWidth x SrcHeight) is used whole. Parts of the window
// outside the picture come out black.
void CopyReferenceWindow(const TBoundRect& window);

// bmpWork filled with `background`, with the whole of bmpSource reduced to rctView's size
// drawn at its top-left corner.
void DrawOverviewPicture(TTriple background);

}  // namespace kensa
