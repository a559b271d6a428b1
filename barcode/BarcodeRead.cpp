// The barcode read of a barcode slot: region preparation (at the registered place or following
// a linked slot), Otsu binarisation, the Code 39 decode and the comparison with the expected
// text.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "barcode/Code39Reader.h"
#include <kensa/Errors.h>
#include "support/CheckedRange.h"
#include "engine/records/EngineUnits.h"
#include "engine/InspectionEngine.h"
#include "engine/search/LinkGeometry.h"

namespace kensa {

namespace {

constexpr int kHistogramLevels = 256;
constexpr int32_t kMaxLevel = kHistogramLevels - 1;
constexpr int32_t kLightCell = 255;
constexpr int32_t kDarkCell = 0;
constexpr double kInitialBest = -1000.0;
constexpr double kPercent = 100.0;


// The 3 x 3 smoothing reads two pixels beyond its region.
constexpr int32_t kSmoothMargin = 2;
constexpr int32_t kMaxSmoothPasses = 3;
constexpr int32_t kGrayRed = 0;
constexpr int32_t kGrayLuma = 1;
constexpr int32_t kGrayAverage = 2;

// Elements of results written by the read.
constexpr int kBarcodeResultWindowTopLeft = 0;
constexpr int kBarcodeResultWindowBottomRight = 1;
constexpr int kBarcodeResultPackedText = 2;
constexpr int kBarcodeResultPackedTextEnd = 5;
constexpr int kBarcodeResultRotation = 6;
constexpr int kBarcodeResultTextLength = 7;
constexpr int kBarcodeResultCorners = 8;
constexpr int kBarcodeResultCentreX = 16;
constexpr int kBarcodeResultCentreY = 17;
constexpr int kCharsPerWord = 4;
constexpr size_t kPackedTextCapacity = kCharsPerWord * (kBarcodeResultPackedTextEnd - kBarcodeResultPackedText + 1);
constexpr int64_t kPackedCoordinateFactor = 65536;

// The linked region keeps this distance from the picture's left/top and right/bottom edges.
constexpr int32_t kLinkedEdgeMargin = 3;

constexpr char kStartStop = '*';

std::string PointText(Point p) {
    return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")";
}

std::string RegionText(Point a, Point b) { return PointText(a) + "-" + PointText(b); }

bool Contains(Point lo, Point hi, Point a, Point b) {
    return a.X >= lo.X && a.Y >= lo.Y && b.X <= hi.X && b.Y <= hi.Y;
}

int32_t PackedCoordinates(int32_t x, int32_t y) {
    return static_cast<int32_t>(static_cast<int64_t>(x) * kPackedCoordinateFactor + y);
}

// ---- Settings the read refuses -----------------------------------------------------------

void RequireReadableSettings(int32_t slot, const SlotRecord& r) {
    const std::string subject = "ReadBarcode: slot " + std::to_string(slot);
    if (r.linkedSlot < 0)
        throw Error(subject + " has Revision " + std::to_string(r.linkedSlot) +
                         "; it must be 0 (registered place) or the No of a linked slot");
    const BoundRect& b = r.inspectionFrame;
    if (b.X2 < b.X1 || b.Y2 < b.Y1 || b.W <= 0 || b.H <= 0)
        throw Error(subject + ": the barcode region " + RegionText({b.X1, b.Y1}, {b.X2, b.Y2}) +
                         " is empty");
    const Point lo{kSmoothMargin, kSmoothMargin};
    const Point hi{kWorkWidth - 1 - kSmoothMargin, kWorkHeight - 1 - kSmoothMargin};
    if (r.linkedSlot == 0 && !Contains(lo, hi, {b.X1, b.Y1}, {b.X2, b.Y2}))
        throw Error(subject + ": the barcode region " + RegionText({b.X1, b.Y1}, {b.X2, b.Y2}) +
                         " must lie inside " + RegionText(lo, hi) +
                         " (the working raster less its two-pixel smoothing margin)");
}

// ---- Result records ----------------------------------------------------------------------

void StoreWindow(SlotRecord& r) {
    r.results[kBarcodeResultWindowTopLeft] = PackedCoordinates(r.referenceWindow.X1, r.referenceWindow.Y1);
    r.results[kBarcodeResultWindowBottomRight] = PackedCoordinates(r.referenceWindow.X2, r.referenceWindow.Y2);
}

void ClearPackedText(SlotRecord& r) {
    std::fill(r.results.begin() + kBarcodeResultPackedText, r.results.begin() + kBarcodeResultPackedTextEnd + 1, 0);
    r.results[kBarcodeResultTextLength] = 0;
}

void StoreFixedResults(SlotRecord& r) {
    const BoundRect& b = r.inspectionFrame;
    // The window comes from the caller's slots_.savedReferenceWindows and may lie anywhere.
    const int32_t centreX = FitInt32(int64_t{r.referenceWindow.X1} + b.W / 2,
                                     "ReadBarcode: the region's centre x (referenceWindow.X1 + W div 2)");
    const int32_t centreY = FitInt32(int64_t{r.referenceWindow.Y1} + b.H / 2,
                                     "ReadBarcode: the region's centre y (referenceWindow.Y1 + H div 2)");
    StoreWindow(r);
    ClearPackedText(r);
    r.results[kBarcodeResultRotation] = 0;
    const std::array<Point, 4> corners{{{b.X1, b.Y1}, {b.X2, b.Y1}, {b.X2, b.Y2}, {b.X1, b.Y2}}};
    for (int c = 0; c < 4; ++c) {
        r.results[kBarcodeResultCorners + 2 * c] = corners[c].X;
        r.results[kBarcodeResultCorners + 2 * c + 1] = corners[c].Y;
    }
    r.results[kBarcodeResultCentreX] = centreX;
    r.results[kBarcodeResultCentreY] = centreY;
}

// Packs the low 8 bits of each character, four to an element, from results[2] on. The word after
// the last character is stored too (0 after a full word), as long as the text fits the four
// elements; of a longer text only the first 16 characters are packed.
void PackExpectedText(SlotRecord& r) {
    const std::string& text = r.expectedText;
    r.results[kBarcodeResultTextLength] = static_cast<int32_t>(text.size());
    std::fill(r.results.begin() + kBarcodeResultPackedText, r.results.begin() + kBarcodeResultPackedTextEnd + 1, 0);
    const size_t packed = std::min(text.size(), kPackedTextCapacity);
    uint32_t word = 0;
    uint32_t factor = 1;
    int k = kBarcodeResultPackedText;
    for (size_t i = 1; i <= packed; ++i) {
        word += static_cast<uint8_t>(text[i - 1]) * factor;
        factor *= 256;
        if (i % kCharsPerWord == 0) {
            r.results[k++] = static_cast<int32_t>(word);
            word = 0;
            factor = 1;
        }
    }
    if (text.size() <= kPackedTextCapacity) r.results[k] = static_cast<int32_t>(word);
}

// ---- Comparison with the expected text ---------------------------------------------------

// Every character between the start and stop characters stands at its own position in at
// least one line text.
bool ConfirmedByLineTexts(const Code39Reader& decoder, const std::string& expected, int32_t lines) {
    for (size_t q = 1; q + 1 < expected.size(); ++q) {
        bool found = false;
        for (int k = 0; k < lines && !found; ++k)
            found = decoder.LineTexts()[k].size() > q && decoder.LineTexts()[k][q] == expected[q];
        if (!found) return false;
    }
    return true;
}

int32_t Judge(const Code39Reader& decoder, const std::string& text, const std::string& expected, int32_t lines) {
    if (text == expected || ConfirmedByLineTexts(decoder, expected, lines)) return kConfirmed;
    return kNotConfirmed;
}

// ---- Linked placement --------------------------------------------------------------------

// The slot a link names; slot 0 when no slot in use has that number.
int32_t LinkedSlot(const SlotTable& slots, int32_t revision) { return std::max(slots.IndexOfNumber(revision), 0); }

// Where this slot's region lies now, from where the linked slot was last found. The region's
// corners are kept in 64 bits: a record may put them anywhere, and only a region whose place in
// the window lies in the working raster is read.
struct LinkedPlacement {
    LinkTurn turn;
    int32_t px = 0;
    int32_t py = 0;
    int64_t x1 = 0;
    int64_t y1 = 0;
    int64_t x2 = 0;
    int64_t y2 = 0;
    BoundRect window;  // the moved reference window
    int64_t areaX = 0;  // the region's top-left in the window
    int64_t areaY = 0;
    std::array<int32_t, 8> corners{};  // results[8..15]
};

// One axis of the region: lo..hi kept off the picture's edges.
void PlaceRegionAxis(int32_t centre, int32_t size, int32_t pictureSize, int64_t& lo, int64_t& hi) {
    lo = std::max<int64_t>(int64_t{centre} - size / 2, kLinkedEdgeMargin);
    hi = lo + size - 1;
    if (hi > int64_t{pictureSize} - kLinkedEdgeMargin) {
        hi = int64_t{pictureSize} - kLinkedEdgeMargin;
        lo = hi - size - kLinkedEdgeMargin;
    }
}

// PlaceRegionAxis keeps a region that reaches the picture's far edge two margins from it, while
// the reference window stops at the edge: a region within 2 * kLinkedEdgeMargin of the window's
// size (the widest a barcode slot may have) then begins before the window does. It is moved into
// the window, keeping its size, as far as it must; a region that fits is left where it is, and
// one larger than the window is left for RequireLinkedRegionInWindow to refuse.
void MoveRegionIntoWindow(int64_t& area, int64_t& lo, int64_t& hi, int32_t size, int32_t room) {
    if (size <= 0 || size > room) return;
    const int64_t moved = std::clamp<int64_t>(area, 0, room - size);
    lo += moved - area;
    hi += moved - area;
    area = moved;
}

// The region's place in the window must lie in the working raster; it does whenever the
// picture is at least as large as the reference window and the region fits the window.
void RequireLinkedRegionInWindow(int32_t slot, const LinkedPlacement& p, int32_t w, int32_t h,
                                 const PictureState& picture) {
    const int64_t right = p.areaX + w - 1;
    const int64_t bottom = p.areaY + h - 1;
    if (p.areaX < 0 || p.areaY < 0 || right >= kWorkWidth || bottom >= kWorkHeight)
        throw Error("ReadBarcode: slot " + std::to_string(slot) +
                         ": the linked barcode region falls at (" + std::to_string(p.areaX) + ", " +
                         std::to_string(p.areaY) + ")-(" + std::to_string(right) + ", " +
                         std::to_string(bottom) + ") of the reference window, outside " +
                         RegionText({0, 0}, {kWorkWidth - 1, kWorkHeight - 1}) + " (picture " +
                         std::to_string(picture.sourceWidth) + " x " + std::to_string(picture.sourceHeight) + ")");
}

// The region's corners turned about the predicted centre, in the moved window's coordinates.
void TurnRegionCorners(LinkedPlacement& p) {
    const std::array<int64_t, 8> upright{p.x1, p.y1, p.x2, p.y1, p.x2, p.y2, p.x1, p.y2};
    for (int c = 0; c < 4; ++c) {
        const long double du = upright[2 * c] - p.px;
        const long double dv = upright[2 * c + 1] - p.py;
        p.corners[2 * c] =
            RoundHalfUpChecked(p.turn.cosT * du + p.turn.sinT * dv + p.px - p.window.X1,
                               "ReadBarcode: a turned corner x of the linked region");
        p.corners[2 * c + 1] =
            RoundHalfUpChecked(-p.turn.sinT * du + p.turn.cosT * dv + p.py - p.window.Y1,
                               "ReadBarcode: a turned corner y of the linked region");
    }
}

LinkedPlacement PlaceLinked(const SlotTable& slots, const PictureState& picture, int32_t slot,
                            const SlotRecord& r) {
    const int32_t linked = LinkedSlot(slots, r.linkedSlot);
    if (!slots.entries[linked])
        throw Error("ReadBarcode: the linked slot " + std::to_string(linked) +
                         " does not exist");
    const SlotRecord& l = slots.entries[linked]->record;

    LinkedPlacement p;
    p.turn = LinkTurnOf(l);
    const Point predicted = PredictedCentre(l, FrameCentreInPicture(slots.savedReferenceWindows[linked], l.inspectionFrame),
                                             FrameCentreInPicture(slots.savedReferenceWindows[slot], r.inspectionFrame),
                                             p.turn);
    p.px = predicted.X;
    p.py = predicted.Y;

    const int32_t w = r.inspectionFrame.W;
    const int32_t h = r.inspectionFrame.H;
    PlaceRegionAxis(p.px, w, picture.sourceWidth, p.x1, p.x2);
    PlaceRegionAxis(p.py, h, picture.sourceHeight, p.y1, p.y2);

    p.window = r.referenceWindow;
    CentreWindowOn(p.window, predicted, picture.sourceWidth, picture.sourceHeight);

    p.areaX = p.x1 - p.window.X1;
    p.areaY = p.y1 - p.window.Y1;
    if (p.window.W == kWorkWidth && p.window.H == kWorkHeight) {  // a window of another size is refused below
        MoveRegionIntoWindow(p.areaX, p.x1, p.x2, w, kWorkWidth);
        MoveRegionIntoWindow(p.areaY, p.y1, p.y2, h, kWorkHeight);
    }
    RequireLinkedRegionInWindow(slot, p, w, h, picture);
    TurnRegionCorners(p);
    return p;
}

void StoreLinkedResults(SlotRecord& r, const LinkedPlacement& p) {
    r.referenceWindow.X1 = p.window.X1;
    r.referenceWindow.Y1 = p.window.Y1;
    r.referenceWindow.X2 = p.window.X2;
    r.referenceWindow.Y2 = p.window.Y2;
    StoreWindow(r);
    ClearPackedText(r);
    std::copy(p.corners.begin(), p.corners.end(), r.results.begin() + kBarcodeResultCorners);
    r.results[kBarcodeResultCentreX] = p.px;
    r.results[kBarcodeResultCentreY] = p.py;
}

int32_t MeanLevel(Rgb c) { return (int32_t{c.B} + c.G + c.R) / 3; }

// Gray level of the picture at (sx, sy), interpolated from the pixel pair nearest to it;
// 255 off the picture.
int32_t SampleRotated(const Bitmap24& source, double sx, double sy) {
    double g = kLightCell;
    // Only a point that rounds inside the picture is rounded: far off it, sx and sy may lie
    // beyond the 32-bit range.
    if (RoundsInto(sx, 1, source.Width() - 3) && RoundsInto(sy, 1, source.Height() - 3)) {
        const int32_t ix = RoundHalfUp(sx);
        const int32_t iy = RoundHalfUp(sy);
        const long double fx = sx - ix;
        const long double fy = sy - iy;
        const double a = (1 - fy) * MeanLevel(source.Pixel(ix, iy)) +
                         fy * MeanLevel(source.Pixel(ix, iy + 1));
        const double b = (1 - fy) * MeanLevel(source.Pixel(ix + 1, iy)) +
                         fy * MeanLevel(source.Pixel(ix + 1, iy + 1));
        g = (1 - fx) * a + fx * b;
    }
    g = std::clamp(g, 0.0, static_cast<double>(kMaxLevel));
    return RoundHalfUp(g);
}

// Reads the region upright into `into` at the region's place in the window. Cells that
// would fall outside the working raster (the region can span four extra columns or rows
// after the edge clamp) are skipped.
void ResampleLinkedRegion(const Bitmap24& source, const LinkedPlacement& p, Raster& into) {
    for (int32_t y = 0; y < kWorkHeight; ++y)
        for (int32_t x = 0; x < kWorkWidth; ++x) into(x, y) = kLightCell;
    for (int64_t v = p.y1; v <= p.y2; ++v) {
        const int64_t dy = p.areaY + v - p.y1;
        if (dy < 0 || dy >= kWorkHeight) continue;
        for (int64_t u = p.x1; u <= p.x2; ++u) {
            const int64_t dx = p.areaX + u - p.x1;
            if (dx < 0 || dx >= kWorkWidth) continue;
            const long double du = u - p.px;
            const long double dv = v - p.py;
            const double sx = p.turn.cosT * du + p.turn.sinT * dv + p.px;
            const double sy = -p.turn.sinT * du + p.turn.cosT * dv + p.py;
            into(static_cast<int>(dx), static_cast<int>(dy)) = SampleRotated(source, sx, sy);
        }
    }
}

// ---- Binarisation ------------------------------------------------------------------------

// Threshold used when the split explains too little of the variance.
int32_t HalvedThreshold(int32_t t) { return RoundHalfUp((t - 1) / 2.0L); }

void RequireBinarisationRegion(Point area1, Point area2) {
    if (area2.X < area1.X || area2.Y < area1.Y)
        throw Error("Binarise: the region " + RegionText(area1, area2) + " is empty");
    const Point lo{0, 0};
    const Point hi{Raster::kColumns - 1, Raster::kRows - 1};
    if (!Contains(lo, hi, area1, area2))
        throw Error("Binarise: the region " + RegionText(area1, area2) +
                         " lies outside the 321 x 241 raster");
}

}  // namespace

void InspectionEngine::MakeDecoder() { decoder_ = std::make_shared<Code39Reader>(); }

int32_t InspectionEngine::ReadBarcode(int32_t slot) {
    if (!decoder_ || !SelectSlot(slot)) return kNothingRead;
    SlotRecord& r = *currentRecord_;
    RequireReadableSettings(slot, r);

    decoder_->SetScanLines(r.scanLines);
    r.referenceWindow = slots_.savedReferenceWindows[slot];
    Point area1;
    Point area2;
    if (r.linkedSlot == 0)
        PrepareFixedBarcode(r, area1, area2);
    else
        PrepareLinkedBarcode(slot, r, area1, area2);

    rasters_->gradientX = rasters_->smoothed;
    rasters_->gradientY = rasters_->smoothed;
    Binarise(area1, area2, r.separabilityPercent, &rasters_->smoothed, &rasters_->gradientX);
    const std::string text = decoder_->Decode(rasters_->gradientX, Rect{area1.X, area1.Y, area2.X, area2.Y});
    const std::string expected = kStartStop + r.expectedText + kStartStop;
    r.verdict = Judge(*decoder_, text, expected, decoder_->ScanLines());
    if (r.verdict == kConfirmed) PackExpectedText(r);
    return r.verdict;
}

void InspectionEngine::PrepareFixedBarcode(SlotRecord& r, Point& area1, Point& area2) {
    // The reference window, pixel for pixel, onto the whole working bitmap.
    if (picture_.work.Width() != kWorkWidth || picture_.work.Height() != kWorkHeight)
        picture_.work.SetSize(kWorkWidth, kWorkHeight);
    picture_.work.CopyRect(0, 0, picture_.source, r.referenceWindow.X1, r.referenceWindow.Y1, kWorkWidth, kWorkHeight);

    area1 = {r.inspectionFrame.X1, r.inspectionFrame.Y1};
    area2 = {r.inspectionFrame.X2, r.inspectionFrame.Y2};
    switch (r.grayConversion) {
        case kGrayRed: GrayFromRed(area1, area2, area1); break;
        case kGrayLuma: GrayFromLuma(area1, area2, area1); break;
        case kGrayAverage: GrayFromMean(area1, area2, area1); break;
        default: break;  // no conversion
    }
    rasters_->smoothed = rasters_->gray;

    const int32_t passes = std::min(r.smoothing, kMaxSmoothPasses);
    if (passes >= 1) {
        rasters_->gradientX = rasters_->smoothed;
        Smooth3x3(area1, area2, &rasters_->gradientX, &rasters_->smoothed);
    }
    if (passes >= 2) {
        Smooth3x3(area1, area2, &rasters_->smoothed, &rasters_->gradientX);
        if (passes == 2)
            rasters_->smoothed = rasters_->gradientX;
        else
            Smooth3x3(area1, area2, &rasters_->gradientX, &rasters_->smoothed);
    }
    StoreFixedResults(r);
}

void InspectionEngine::PrepareLinkedBarcode(int32_t slot, SlotRecord& r, Point& area1, Point& area2) {
    const LinkedPlacement p = PlaceLinked(slots_, picture_, slot, r);
    StoreLinkedResults(r, p);
    ResampleLinkedRegion(picture_.source, p, rasters_->smoothed);
    // Inside the working raster, as PlaceLinked has checked.
    area1 = {static_cast<int32_t>(p.areaX), static_cast<int32_t>(p.areaY)};
    area2 = {area1.X + r.inspectionFrame.W - 1, area1.Y + r.inspectionFrame.H - 1};
}

void InspectionEngine::Binarise(Point area1, Point area2, int32_t kpi, Raster* pis, Raster* pid) {
    RequireBinarisationRegion(area1, area2);
    std::array<int32_t, kHistogramLevels> hist{};
    for (int32_t y = area1.Y; y <= area2.Y; ++y)
        for (int32_t x = area1.X; x <= area2.X; ++x)
            ++hist[std::clamp((*pis)(x, y), int32_t{0}, kMaxLevel)];

    double sep = 0;
    const int32_t t = OtsuThreshold(hist.data(), kHistogramLevels, sep);
    const int32_t threshold = sep > kpi / kPercent ? t : HalvedThreshold(t);
    for (int32_t y = area1.Y; y <= area2.Y; ++y)
        for (int32_t x = area1.X; x <= area2.X; ++x)
            (*pid)(x, y) = (*pis)(x, y) > threshold ? kLightCell : kDarkCell;
}

int32_t InspectionEngine::OtsuThreshold(const int32_t* hist, int32_t levels, double& sep) {
    int64_t count = 0;
    int64_t levelSum = 0;
    for (int32_t j = 0; j < levels; ++j) {
        count += hist[j];
        levelSum += static_cast<int64_t>(j) * hist[j];
    }
    sep = 0;
    if (count <= 0) return 0;

    double best = kInitialBest;
    double meanAtBest = 0;
    int32_t t = 0;
    int64_t w0 = 0;
    int64_t s0 = 0;
    const double mT = static_cast<double>(static_cast<long double>(levelSum) / count);
    for (int32_t i = 1; i <= levels - 2; ++i) {
        w0 += hist[i - 1];
        s0 += static_cast<int64_t>(i - 1) * hist[i - 1];
        const int64_t w1 = count - w0;
        const int64_t s1 = levelSum - s0;
        const double m0 = w0 == 0 ? 0.0 : static_cast<double>(static_cast<long double>(s0) / w0);
        const double m1 = w1 == 0 ? 0.0 : static_cast<double>(static_cast<long double>(s1) / w1);
        const double p0 = static_cast<double>(static_cast<long double>(w0) / count);
        const double p1 = static_cast<double>(static_cast<long double>(w1) / count);
        const long double d0 = static_cast<long double>(m0) - mT;
        const long double d1 = static_cast<long double>(m1) - mT;
        const double between = static_cast<double>(d0 * p0 * d0 + d1 * p1 * d1);
        if (between > best) {
            best = between;
            meanAtBest = mT;
            t = i;
        }
    }

    long double spread = 0;
    for (int32_t j = 0; j < levels; ++j) {
        const long double d = j - static_cast<long double>(meanAtBest);
        spread += d * d * hist[j];
    }
    const long double total = spread / count;
    if (total > 0) sep = static_cast<double>(best / total);
    return t;
}

void InspectionEngine::PaintRegion(Point ps1, Point ps2, Raster* pis) {
    if (currentRecord_ == nullptr) throw Error("PaintRegion: no slot is selected");
    // Only cells of the raster are read; pixels that fall outside picture_.source are skipped.
    const int32_t xFirst = std::max(ps1.X, 0);
    const int32_t yFirst = std::max(ps1.Y, 0);
    const int32_t xLast = std::min(ps2.X, Raster::kColumns - 1);
    const int32_t yLast = std::min(ps2.Y, Raster::kRows - 1);
    const BoundRect& window = currentRecord_->referenceWindow;
    for (int32_t y = yFirst; y <= yLast; ++y) {
        const int64_t row = int64_t{window.Y1} + y;
        if (row < 0 || row >= picture_.source.Height()) continue;
        for (int32_t x = xFirst; x <= xLast; ++x) {
            const int64_t column = int64_t{window.X1} + x;
            if (column < 0 || column >= picture_.source.Width()) continue;
            const auto b = static_cast<uint8_t>((*pis)(x, y) & 0xFF);
            picture_.source.SetPixel(static_cast<int>(column), static_cast<int>(row), Rgb{b, b, b});
        }
    }
}

}  // namespace kensa
