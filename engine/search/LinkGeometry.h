#pragma once
// Placing a slot relative to where a linked slot's pattern was last found: the registered
// offset between the two frames, turned by the linked slot's found rotation.
//
// Records may hold any 32-bit values, so sums of coordinates are taken in 64 bits and the
// turned offset in extended precision; a result with no 32-bit value is refused with a
// Error. For coordinates inside the picture the results are the same as in 32 bits.
#include <cstdint>

#include <kensa/Geometry.h>
#include "engine/records/EngineState.h"

namespace kensa {

// The linked slot's found rotation (results[6], 1/100000 radian), as cosine and sine.
struct LinkTurn {
    long double cosT = 1;
    long double sinT = 0;
};
LinkTurn LinkTurnOf(const SlotRecord& linked);

// A point whose coordinates are sums of 32-bit values.
struct WidePoint {
    int64_t X = 0;
    int64_t Y = 0;
    bool operator==(const WidePoint&) const = default;
};

// Centre of `frame` (reference-window coordinates) in picture coordinates, for the reference
// window `window`.
WidePoint FrameCentreInPicture(const BoundRect& window, const BoundRect& frame);

// Where the frame registered with centre `own` lies now: its registered offset from the linked
// frame's centre `linkedCentre`, turned, from where the linked slot was last found
// (results[16], results[17]). Throws Error when the centre has no 32-bit value.
Point PredictedCentre(const SlotRecord& linked, WidePoint linkedCentre, WidePoint own,
                       const LinkTurn& turn);

// Moves `window` (its W and H kept) so that its centre lies on `centre`, inside a picture of
// width x height where possible. Throws Error, leaving `window` as it was, when a corner
// has no 32-bit value (possible only for a window of absurd size).
void CentreWindowOn(BoundRect& window, Point centre, int32_t width, int32_t height);

}  // namespace kensa
