#pragma once
// Filling the engine's 320 x 240 working picture from the loaded picture.
#include <kensa/Bitmap24.h>
#include "engine/records/PictureState.h"

namespace kensa {

// The reference window `window` of the source picture, pixel for pixel, onto the whole of the
// work picture; a source of exactly 320 x 240 is used whole. Parts of the window outside the
// picture come out black.
void CopyReferenceWindow(PictureState& picture, const BoundRect& window);

// The work picture filled with `background`, with the whole source picture reduced to the view
// window's size drawn at its top-left corner.
void DrawOverviewPicture(PictureState& picture, Rgb background);

}  // namespace kensa
