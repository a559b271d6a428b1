/*
 * Predicts where a slot's window belongs from where its linked slot was last found: the registered
 * offset between the two frame centres is turned by the linked slot's found rotation and added to
 * its found centre, and the window is then recentred there.
 */
#include "imaging/LinkGeometry.h"

#include <algorithm>
#include <cmath>

#include "imaging/EngineUnits.h"

namespace kensa {

namespace {

constexpr int kDtRotation = 6;
constexpr int kDtCentreX = 16;
constexpr int kDtCentreY = 17;

// One axis of the window: centred on c, kept inside 0..size-1 of the picture where possible.
void CentreAxis(int32_t c, int32_t extent, int32_t pictureSize, int32_t& lo, int32_t& hi) {
    // With extent 320 in a 640 picture, c = 300 gives 140..459; c = 600 gives 440..759, which
    // passes the edge, so it becomes 320..639.
    lo = std::max(c - extent / 2, 0);
    hi = lo + extent - 1;
    if (hi >= pictureSize) {
        lo = pictureSize - extent;
        hi = pictureSize - 1;
    }
}

}  // namespace

TLinkTurn LinkTurnOf(const TImageData& linked) {
    const long double theta = linked.intDt[kDtRotation] / kAngleUnitsPerRadian;
    return {std::cos(theta), std::sin(theta)};
}

TPoint FrameCentreInPicture(const TBoundRect& window, const TBoundRect& frame) {
    return {window.X1 + frame.X1 + frame.W / 2, window.Y1 + frame.Y1 + frame.H / 2};
}

TPoint PredictedCentre(const TImageData& linked, TPoint linkedCentre, TPoint own,
                       const TLinkTurn& turn) {
    const long double dx = own.X - linkedCentre.X;
    const long double dy = own.Y - linkedCentre.Y;
    return {RoundHalfUp(turn.cosT * dx + turn.sinT * dy + linked.intDt[kDtCentreX]),
            RoundHalfUp(-turn.sinT * dx + turn.cosT * dy + linked.intDt[kDtCentreY])};
}

void CentreWindowOn(TBoundRect& window, TPoint centre, int32_t width, int32_t height) {
    CentreAxis(centre.X, window.W, width, window.X1, window.X2);
    CentreAxis(centre.Y, window.H, height, window.Y1, window.Y2);
}

}  // namespace kensa
