// Template registration: the descriptors of the two template squares, their energies and the
// gray template of the inspection frame; and the rectangles of an overview slot.
#include <algorithm>
#include <cmath>
#include <string>

#include "barcode/BarCodeDecode39U.h"
#include "bitmap/Errors.h"
#include "imaging/ImageProcess.h"
#include "imaging/PolarTables.h"
#include "imaging/SearchGeometry.h"
#include "imaging/WorkBitmap.h"

namespace kensa {

namespace {

// Largest scale for an overview: a source twice the raster in both directions gives 0.5 each way,
// which is capped to 0.25.
constexpr double kOverviewMaxScale = 0.25;

std::string RectText(const TBoundRect& r) {
    return "(" + std::to_string(r.X1) + ", " + std::to_string(r.Y1) + ")-(" + std::to_string(r.X2) +
           ", " + std::to_string(r.Y2) + ")";
}

void RequireFrameInsideRaster(const TBoundRect& frame) {
    if (frame.X1 < 0 || frame.Y1 < 0 || frame.X2 >= kWorkWidth || frame.Y2 >= kWorkHeight ||
        frame.X2 < frame.X1 || frame.Y2 < frame.Y1)
        throw KensaError("registration: the inspection frame " + RectText(frame) +
                         " does not lie inside the 320 x 240 working raster");
}

// Stores the frame's gray pixels row by row with their count n, sum S and norm sqrt(n * sum of
// squares - S * S); pixels 10 and 20 give n = 2, S = 30 and sqrt(1000 - 900) = 10.
void StoreTemplatePixels(TImgPrcData& slot) {
    const TBoundRect& frame = slot.rcdIdat.rctResave;
    slot.tmSrcC = 0;
    slot.tmST1 = 0;
    double q = 0;
    for (int32_t y = frame.Y1; y <= frame.Y2; ++y) {
        for (int32_t x = frame.X1; x <= frame.X2; ++x) {
            const int32_t v = imgGray(x, y);
            slot.tmSrc[slot.tmSrcC] = v;
            slot.tmST1 += v;
            q += v * v;
            ++slot.tmSrcC;
        }
    }
    // Formed in long double so the difference of two large products keeps its low digits.
    const long double spread = static_cast<long double>(slot.tmSrcC) * q -
                               static_cast<long double>(slot.tmST1) * slot.tmST1;
    slot.tmST2 = static_cast<double>(std::sqrt(spread));
}

// The template box may reach past the raster (its squares then vote only with their pixels on
// it), but a corner this far out has no pixel on it and its window arithmetic would overflow.
constexpr int32_t kTemplateBoxReach = 1 << 16;

void RequireTemplateBoxInReach(const TBoundRect& box) {
    auto inReach = [](int32_t v, int32_t size) { return v >= -kTemplateBoxReach && v <= size + kTemplateBoxReach; };
    if (!inReach(box.X1, kWorkWidth) || !inReach(box.X2, kWorkWidth) || !inReach(box.Y1, kWorkHeight) ||
        !inReach(box.Y2, kWorkHeight))
        throw KensaError("registration: the template box " + RectText(box) +
                         " lies too far outside the 320 x 240 working raster");
}

TBoundRect ZeroRect() { return TBoundRect{}; }

}  // namespace

// The histogram is not cleared between sets, so tmSum[5k + s] holds the norm of all sets up to s,
// with five entries per square. Only the radii of the slot's size class are then copied into
// tmHst[k].
void TImageProcess::prcRegisterSquare(int32_t k, int32_t x, int32_t y) {
    TImgPrcData& slot = *PrcData[CurNum];
    VoteHistogram hist{};
    double acc = 0;
    for (int32_t s = 0; s <= SizeClass; ++s) {
        acc = AddEnergy(acc, fncRingVote(x, y, s, hist));
        slot.tmSum[5 * k + s] = static_cast<double>(std::sqrt(static_cast<long double>(acc)));
    }
    for (int d = 0; d < kDirectionBins; ++d)
        for (int c = 0; c <= RingLast[SizeClass]; ++c) slot.tmHst[k][d][RingRadius[c]] = hist[d][RingRadius[c]];
}

void TImageProcess::TemplateCreate(int32_t intNum) {
    if (!SelectSlot(intNum)) return;
    TImgPrcData& slot = *PrcData[intNum];
    TImageData& R = slot.rcdIdat;
    // A barcode slot only records its rectangle and creates the decoder on its first registration.
    if (R.Process == kProcessBarcode) {
        RefRects[intNum] = R.rctSize;
        if (!deCode39_) deCode39_ = std::make_unique<TDeCode39>();
        return;
    }
    if (!IsSizeClass(SizeClass)) return;  // a slot without a frame has no size tables to use
    if (!reader_) throw KensaError("registration: no picture reader is set to read " + RegFileName);
    // The registration picture is read again through the reader, so the loaded name must still
    // resolve.
    reader_->ReadPicture(RegFileName, bmpSource);

    // A nonzero No copies the reference window; No of 0 lays out an overview with prcTempStd and
    // stops with no template while Mode stays 0 or less.
    if (R.No != 0) {
        CopyReferenceWindow(R.rctSize);
    } else {
        bmpWork.Fill(kBlack);
        prcTempStd(&R);
        if (R.Mode <= 0) return;
        DrawOverviewPicture(kBlack);
    }
    // Both checks come before RefRects is written, so a rejected frame leaves the slot's reference
    // rectangle unchanged.
    RequireFrameInsideRaster(R.rctResave);
    RequireTemplateBoxInReach(R.rctProc);
    RefRects[intNum] = R.rctSize;
    prcPreprocess(R);

    const int32_t T = TmpSize[SizeClass];
    prcRegisterSquare(0, R.rctProc.X1, R.rctProc.Y1);
    // The second square sits in the box's bottom-right corner: T = 21 and X2 = 200 put it at x =
    // 180.
    prcRegisterSquare(1, R.rctProc.X2 - T + 1, R.rctProc.Y2 - T + 1);
    StoreTemplatePixels(slot);
}

void TImageProcess::prcTempStd(pImageData pid) {
    if (!IsSizeClass(SizeClass)) return;
    TImageData& R = *pid;
    // A source no larger than the raster in width or in height gets Mode 0 and all four rectangles
    // zeroed.
    if (SrcWidth <= kWorkWidth || SrcHeight <= kWorkHeight) {
        R.Mode = 0;
        R.rctSize = R.rctSearch = R.rctProc = R.rctResave = ZeroRect();
        return;
    }
    const int32_t T = TmpSize[SizeClass];
    const int32_t h = TmpHalf[SizeClass];

    ScaleX = static_cast<double>(static_cast<long double>(kWorkWidth) / SrcWidth);
    ScaleY = static_cast<double>(static_cast<long double>(kWorkHeight) / SrcHeight);
    const double scale = (ScaleX >= kOverviewMaxScale && ScaleY >= kOverviewMaxScale)
                             ? kOverviewMaxScale
                             : std::min(ScaleX, ScaleY);
    ScaleX = ScaleY = scale;

    TBoundRect& frame = R.rctResave;
    frame.W = RoundHalfUp(static_cast<long double>(kWorkWidth) * ScaleX);
    frame.H = RoundHalfUp(static_cast<long double>(kWorkHeight) * ScaleY);
    frame.X1 = RoundHalfUp(static_cast<long double>(R.rctSize.X1) * ScaleX);
    frame.Y1 = RoundHalfUp(static_cast<long double>(R.rctSize.Y1) * ScaleY);
    frame.X2 = frame.X1 + frame.W - 1;
    frame.Y2 = frame.Y1 + frame.H - 1;

    // From here rctSize is the whole raster and the search area is the view inset by 2 pixels.
    R.rctSize = TBoundRect::FromCorners(0, 0, kWorkWidth - 1, kWorkHeight - 1);
    R.rctSearch = TBoundRect::FromCorners(2, 2, rctView.W - 3, rctView.H - 3);

    // Keep the frame strictly inside the search area.
    if (frame.X1 <= R.rctSearch.X1) frame.X1 = R.rctSearch.X1 + 1;
    if (frame.X2 >= R.rctSearch.X2) frame.X2 = R.rctSearch.X2 - 1;
    if (frame.Y1 <= R.rctSearch.Y1) frame.Y1 = R.rctSearch.Y1 + 1;
    if (frame.Y2 >= R.rctSearch.Y2) frame.Y2 = R.rctSearch.Y2 - 1;
    frame.W = frame.X2 - frame.X1 + 1;
    frame.H = frame.Y2 - frame.Y1 + 1;

    // The box spans 4h + 1 columns and T rows around the frame centre; for h = 10 it runs cx - 20
    // .. cx + 20 and cy - 9 .. cy + 11, so the two squares meet on column cx.
    const int32_t cx = frame.W / 2 + frame.X1;
    const int32_t cy = frame.H / 2 + frame.Y1;
    const int32_t x1 = cx - T + 1;
    const int32_t y1 = cy - h + 1;
    R.rctProc = TBoundRect::FromCorners(x1, y1, x1 + 4 * h + 1 - 1, y1 + T - 1);
}

}  // namespace kensa
