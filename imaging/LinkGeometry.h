#pragma once
// Placing a slot relative to where a linked slot's pattern was last found: the registered
// offset between the two frames, turned by the linked slot's found rotation.
#include <cstdint>

#include "bitmap/Geometry.h"
#include "imaging/ImageData.h"

namespace kensa {

// The linked slot's found rotation (intDt[6], 1/100000 radian), as cosine and sine.
struct TLinkTurn {
    long double cosT = 1;
    long double sinT = 0;
};
TLinkTurn LinkTurnOf(const TImageData& linked);

// Centre of `frame` (reference-window coordinates) in picture coordinates, for the reference
// window `window`.
TPoint FrameCentreInPicture(const TBoundRect& window, const TBoundRect& frame);

// Where the frame registered with centre `own` lies now: its registered offset from the linked
// frame's centre `linkedCentre`, turned, from where the linked slot was last found
// (intDt[16], intDt[17]).
TPoint PredictedCentre(const TImageData& linked, TPoint linkedCentre, TPoint own,
                       const TLinkTurn& turn);

// Moves `window` (its W and H kept) so that its centre lies on `centre`, inside a picture of
// width x height where possible.
void CentreWindowOn(TBoundRect& window, TPoint centre, int32_t width, int32_t height);

}  // namespace kensa
