// Template registration: the descriptors of the two template squares, their energies and the
// gray template of the inspection frame; and the rectangles of an overview slot.
#include <algorithm>
#include <cmath>
#include <string>

#include <kensa/Errors.h>
#include "engine/InspectionEngine.h"
#include "engine/tables/PolarTables.h"
#include "engine/search/SearchGeometry.h"
#include "engine/preprocess/WorkBitmap.h"

namespace kensa {

namespace {

// Overview scale cap. When both scales are at least 0.25 (picture at most 1280 x 960) the overview
// uses 0.25, otherwise the smaller scale, so the whole picture fits the working raster.
constexpr double kOverviewMaxScale = 0.25;

// Corners as "(X1, Y1)-(X2, Y2)" for the error texts.
std::string RectText(const BoundRect& r) {
    return "(" + std::to_string(r.X1) + ", " + std::to_string(r.Y1) + ")-(" + std::to_string(r.X2) +
           ", " + std::to_string(r.Y2) + ")";
}

void RequireFrameInsideRaster(const BoundRect& frame) {
    if (frame.X1 < 0 || frame.Y1 < 0 || frame.X2 >= kWorkWidth || frame.Y2 >= kWorkHeight ||
        frame.X2 < frame.X1 || frame.Y2 < frame.Y1)
        throw Error("registration: the inspection frame " + RectText(frame) +
                         " does not lie inside the 320 x 240 working raster");
}

// Copies the frame's gray levels row by row and derives templateSpread = sqrt(n·Σv² − (Σv)²).
// Example: pixels 1, 2, 3 give 3·14 − 36 = 6, spread √6. A uniform frame gives 0. Relies on
// RequireFrameInsideRaster having passed, which also bounds the count by 320 x 240.
void StoreTemplatePixels(InspectionSlot& slot, const Raster& gray) {
    const BoundRect& frame = slot.record.inspectionFrame;
    slot.templatePixelCount = 0;
    slot.templateSum = 0;
    double q = 0;
    for (int32_t y = frame.Y1; y <= frame.Y2; ++y) {
        for (int32_t x = frame.X1; x <= frame.X2; ++x) {
            const int32_t v = gray(x, y);
            slot.templatePixels[slot.templatePixelCount] = v;
            slot.templateSum += v;
            q += v * v;
            ++slot.templatePixelCount;
        }
    }
    // Long double for the difference of two large, nearly equal products.
    const long double spread = static_cast<long double>(slot.templatePixelCount) * q -
                               static_cast<long double>(slot.templateSum) * slot.templateSum;
    slot.templateSpread = static_cast<double>(std::sqrt(spread));
}

// The template box may reach past the raster (its squares then vote only with their pixels on
// it), but a corner this far out has no pixel on it and its window arithmetic would overflow.
constexpr int32_t kTemplateBoxReach = 1 << 16;

// Each corner may lie up to 65536 beyond either edge of the raster.
void RequireTemplateBoxInReach(const BoundRect& box) {
    auto inReach = [](int32_t v, int32_t size) { return v >= -kTemplateBoxReach && v <= size + kTemplateBoxReach; };
    if (!inReach(box.X1, kWorkWidth) || !inReach(box.X2, kWorkWidth) || !inReach(box.Y1, kWorkHeight) ||
        !inReach(box.Y2, kWorkHeight))
        throw Error("registration: the template box " + RectText(box) +
                         " lies too far outside the 320 x 240 working raster");
}

BoundRect ZeroRect() { return BoundRect{}; }

}  // namespace

// Fills square k's descriptor for the square at (x, y). Votes of ring sets 0..sizeClass_ gather in
// one histogram. After each set, the square root of the energy summed so far goes to
// descriptorEnergy[5k + s]. Only the radius columns listed for the size class are copied into
// descriptors[k].
void InspectionEngine::RegisterSquare(int32_t k, int32_t x, int32_t y) {
    InspectionSlot& slot = *slots_.entries[currentSlot_];
    VoteHistogram hist{};
    double acc = 0;
    for (int32_t s = 0; s <= sizeClass_; ++s) {
        acc = AddEnergy(acc, CastRingVotes(x, y, s, hist));
        slot.descriptorEnergy[5 * k + s] = static_cast<double>(std::sqrt(static_cast<long double>(acc)));
    }
    for (int d = 0; d < kDirectionBins; ++d)
        for (int c = 0; c <= RingLast[sizeClass_]; ++c) slot.descriptors[k][d][RingRadius[c]] = hist[d][RingRadius[c]];
}

// Barcode slots only save their window and ensure a decoder. Pattern slots read the registration
// picture, build the working raster, then descriptors and template.
void InspectionEngine::RegisterTemplate(int32_t slot) {
    if (!SelectSlot(slot)) return;
    InspectionSlot& target = *slots_.entries[slot];
    SlotRecord& R = target.record;
    if (R.slotKind == kBarcodeSlot) {
        slots_.savedReferenceWindows[slot] = R.referenceWindow;
        if (!decoder_) MakeDecoder();
        return;
    }
    if (!IsSizeClass(sizeClass_)) return;  // a slot without a frame has no size tables to use
    if (!reader_) throw Error("registration: no picture reader is set to read " + picture_.registrationFile);
    reader_->ReadPicture(picture_.registrationFile, picture_.source);

    // A numbered slot inspects its reference window. Slot 0 shows the whole picture scaled down on
    // black.
    if (R.number != 0) {
        CopyReferenceWindow(picture_, R.referenceWindow);
    } else {
        picture_.work.Fill(kBlack);
        PlaceOverviewRectangles(R);
        // PlaceOverviewRectangles sets state 0 when the picture is too small, ending registration
        // here.
        if (R.registrationState <= 0) return;
        DrawOverviewPicture(picture_, kBlack);
    }
    // The checks come before the saved window is updated, so a throw leaves it as it was.
    RequireFrameInsideRaster(R.inspectionFrame);
    RequireTemplateBoxInReach(R.descriptorArea);
    slots_.savedReferenceWindows[slot] = R.referenceWindow;
    // Must precede RegisterSquare and StoreTemplatePixels, which read the rasters it fills.
    Preprocess(R);

    const int32_t T = TmpSize[sizeClass_];
    RegisterSquare(0, R.descriptorArea.X1, R.descriptorArea.Y1);
    // Offset by T − 1 so square 1 ends at the box's bottom-right corner.
    RegisterSquare(1, R.descriptorArea.X2 - T + 1, R.descriptorArea.Y2 - T + 1);
    StoreTemplatePixels(target, rasters_->gray);
}

void InspectionEngine::PlaceOverviewRectangles(SlotRecord& R) {
    if (!IsSizeClass(sizeClass_)) return;
    // Needs a picture larger than the working raster both ways; otherwise the rectangles are
    // cleared as not set.
    if (picture_.sourceWidth <= kWorkWidth || picture_.sourceHeight <= kWorkHeight) {
        R.registrationState = 0;
        R.referenceWindow = R.searchArea = R.descriptorArea = R.inspectionFrame = ZeroRect();
        return;
    }
    const int32_t T = TmpSize[sizeClass_];
    const int32_t h = TmpHalf[sizeClass_];

    picture_.scaleX = static_cast<double>(static_cast<long double>(kWorkWidth) / picture_.sourceWidth);
    picture_.scaleY = static_cast<double>(static_cast<long double>(kWorkHeight) / picture_.sourceHeight);
    const double scale = (picture_.scaleX >= kOverviewMaxScale && picture_.scaleY >= kOverviewMaxScale)
                             ? kOverviewMaxScale
                             : std::min(picture_.scaleX, picture_.scaleY);
    picture_.scaleX = picture_.scaleY = scale;

    BoundRect& frame = R.inspectionFrame;
    // The frame is the old reference window scaled. Example: scale 0.25 and window X1 = 400 give W
    // = 80, X1 = 100, X2 = 179.
    frame.W = RoundHalfUp(static_cast<long double>(kWorkWidth) * picture_.scaleX);
    frame.H = RoundHalfUp(static_cast<long double>(kWorkHeight) * picture_.scaleY);
    frame.X1 = RoundHalfUp(static_cast<long double>(R.referenceWindow.X1) * picture_.scaleX);
    frame.Y1 = RoundHalfUp(static_cast<long double>(R.referenceWindow.Y1) * picture_.scaleY);
    frame.X2 = frame.X1 + frame.W - 1;
    frame.Y2 = frame.Y1 + frame.H - 1;

    // The reference window becomes the whole working raster.
    R.referenceWindow = BoundRect::FromCorners(0, 0, kWorkWidth - 1, kWorkHeight - 1);
    R.searchArea = BoundRect::FromCorners(2, 2, picture_.viewWindow.W - 3, picture_.viewWindow.H - 3);

    // Keep the frame strictly inside the search area.
    if (frame.X1 <= R.searchArea.X1) frame.X1 = R.searchArea.X1 + 1;
    if (frame.X2 >= R.searchArea.X2) frame.X2 = R.searchArea.X2 - 1;
    if (frame.Y1 <= R.searchArea.Y1) frame.Y1 = R.searchArea.Y1 + 1;
    if (frame.Y2 >= R.searchArea.Y2) frame.Y2 = R.searchArea.Y2 - 1;
    frame.W = frame.X2 - frame.X1 + 1;
    frame.H = frame.Y2 - frame.Y1 + 1;

    // Integer centre, rounded right or down for even sizes. The box spans 4h + 1 columns and T
    // rows from (cx − T + 1, cy − h + 1).
    const int32_t cx = frame.W / 2 + frame.X1;
    const int32_t cy = frame.H / 2 + frame.Y1;
    const int32_t x1 = cx - T + 1;
    const int32_t y1 = cy - h + 1;
    R.descriptorArea = BoundRect::FromCorners(x1, y1, x1 + 4 * h + 1 - 1, y1 + T - 1);
}

}  // namespace kensa
