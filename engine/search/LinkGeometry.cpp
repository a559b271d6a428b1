/*
 * Places a slot's search window from where a linked slot's pattern was last found. LinkTurnOf
 * turns the linked slot's stored rotation into cosine and sine. FrameCentreInPicture adds up
 * registered frame centres in 64 bits. PredictedCentre turns the offset between two such centres
 * and adds it to the linked slot's found centre. CentreWindowOn then moves a window onto a point
 * such as that one, clamping it to the picture. Any result that does not fit 32 bits is refused
 * with an Error rather than wrapped.
 */
#include "engine/search/LinkGeometry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <kensa/Errors.h>
#include "support/CheckedRange.h"
#include "engine/records/EngineUnits.h"

namespace kensa {

namespace {

// Indices into SlotRecord::results: the found rotation and the found centre's column and row.
constexpr int kBarcodeResultRotation = 6;
constexpr int kBarcodeResultCentreX = 16;
constexpr int kBarcodeResultCentreY = 17;

struct Span {
    int32_t lo = 0;
    int32_t hi = 0;
};

// One axis of the window: centred on c, kept inside 0..size-1 of the picture where possible.
Span CentreAxis(int32_t c, int32_t extent, int32_t pictureSize, const char* axis) {
    // Example: c = 630, extent 41, picture 640 gives lo = 610 and hi = 650; hi is past the edge,
    // so the window shifts to 599..639 and keeps its extent. With c = 10, lo clamps to 0 and hi
    // becomes 40.
    int64_t lo = std::max<int64_t>(int64_t{c} - extent / 2, 0);
    int64_t hi = lo + extent - 1;
    if (hi >= pictureSize) {
        lo = int64_t{pictureSize} - extent;
        hi = int64_t{pictureSize} - 1;
    }
    // The sums are taken in 64 bits, so this check sees a true overflow rather than a wrapped
    // value.
    if (!FitsInt32(lo) || !FitsInt32(hi))
        throw Error(std::string("the reference window, ") + std::to_string(extent) + " " +
                         axis + "s long and centred on " + axis + " " + std::to_string(c) +
                         ", would span " + axis + "s " + std::to_string(lo) + ".." +
                         std::to_string(hi) + ", outside the 32-bit range");
    return {static_cast<int32_t>(lo), static_cast<int32_t>(hi)};
}

std::string LinkedCentreText(const SlotRecord& linked) {
    return "the linked slot's found centre (" + std::to_string(linked.results[kBarcodeResultCentreX]) + ", " +
           std::to_string(linked.results[kBarcodeResultCentreY]) + ")";
}

}  // namespace

LinkTurn LinkTurnOf(const SlotRecord& linked) {
    // The rotation is stored in angle units, so it is divided by kAngleUnitsPerRadian to get
    // radians.
    const long double theta = linked.results[kBarcodeResultRotation] / kAngleUnitsPerRadian;
    return {std::cos(theta), std::sin(theta)};
}

WidePoint FrameCentreInPicture(const BoundRect& window, const BoundRect& frame) {
    return {int64_t{window.X1} + frame.X1 + frame.W / 2,
            int64_t{window.Y1} + frame.Y1 + frame.H / 2};
}

Point PredictedCentre(const SlotRecord& linked, WidePoint linkedCentre, WidePoint own,
                       const LinkTurn& turn) {
    const long double dx = own.X - linkedCentre.X;
    const long double dy = own.Y - linkedCentre.Y;
    // The registered offset is rotated by the found turn. Example: with a turn of a quarter (cos
    // 0, sin 1), the offset (10, 0) lands at the found centre plus (0, -10).
    const long double x = turn.cosT * dx + turn.sinT * dy + linked.results[kBarcodeResultCentreX];
    const long double y = -turn.sinT * dx + turn.cosT * dy + linked.results[kBarcodeResultCentreY];
    // The check is made before rounding, so RoundHalfUp only receives values that have a 32-bit
    // result.
    if (!RoundsIntoInt32(x) || !RoundsIntoInt32(y))
        throw Error("linked placement: the centre predicted from " + LinkedCentreText(linked) +
                         ", the found rotation " + std::to_string(linked.results[kBarcodeResultRotation]) +
                         " and the registered offset (" + std::to_string(own.X - linkedCentre.X) +
                         ", " + std::to_string(own.Y - linkedCentre.Y) +
                         ") lies outside the 32-bit range");
    return {RoundHalfUp(x), RoundHalfUp(y)};
}

void CentreWindowOn(BoundRect& window, Point centre, int32_t width, int32_t height) {
    // Both axes are worked out before the window is written, so a throw from either axis leaves
    // `window` unchanged.
    const Span columns = CentreAxis(centre.X, window.W, width, "column");
    const Span rows = CentreAxis(centre.Y, window.H, height, "row");
    window.X1 = columns.lo;
    window.X2 = columns.hi;
    window.Y1 = rows.lo;
    window.Y2 = rows.hi;
}

}  // namespace kensa
