// Pixel pre-processing: gray conversion, smoothing and the Sobel gradient on the work rasters.
#include <algorithm>
#include <string>

#include <kensa/Errors.h>
#include "engine/InspectionEngine.h"
#include "support/Parallel.h"
#include "engine/tables/PolarTables.h"

namespace kensa {

namespace {

// Margin kept from the raster edges by the fixed pre-processing sequence.
constexpr Point kWorkRegionTopLeft{2, 2};
constexpr Point kWorkRegionBottomRight{kWorkWidth - 3, kWorkHeight - 3};

constexpr int kGraySelectRed = 0;
constexpr int kGraySelectLuma = 1;
constexpr int kGraySelectAverage = 2;

// Pixels are independent of one another; the rasters are shared out in bands of lines.
constexpr int32_t kLinesPerChunk = 16;
constexpr int32_t kColumnsPerBand = 16;

// Soft values: 0 or less runs the 5 x 5 pass, otherwise that many 3 x 3 passes (at most three).
constexpr int kSoftTwoPasses = 2;

constexpr long double kLumaRed = 0.299L;
constexpr long double kLumaGreen = 0.587L;
constexpr long double kLumaBlue = 0.114L;
constexpr long double kHalf = 0.5L;

std::string RegionText(Point ps1, Point ps2) {
    return "(" + std::to_string(ps1.X) + ", " + std::to_string(ps1.Y) + ")-(" +
           std::to_string(ps2.X) + ", " + std::to_string(ps2.Y) + ")";
}

bool IsEmptyRegion(Point ps1, Point ps2) { return ps2.X < ps1.X || ps2.Y < ps1.Y; }

bool IsInside(Point ps1, Point ps2, int width, int height) {
    return ps1.X >= 0 && ps1.Y >= 0 && ps2.X < width && ps2.Y < height;
}

void RequireWorkBitmap(const char* operation, const Bitmap24& work) {
    if (work.Width() != kWorkWidth || work.Height() != kWorkHeight)
        throw Error(std::string(operation) + ": the working bitmap is " +
                         std::to_string(work.Width()) + " x " +
                         std::to_string(work.Height()) + " pixels, not 320 x 240");
}

// Every cell the operation touches, the region grown by `margin`, must lie in the raster.
void RequireRasterRegion(const char* operation, Point ps1, Point ps2, int margin) {
    const Point grown1{ps1.X - margin, ps1.Y - margin};
    const Point grown2{ps2.X + margin, ps2.Y + margin};
    if (!IsInside(grown1, grown2, Raster::kColumns, Raster::kRows))
        throw Error(std::string(operation) + ": region " + RegionText(ps1, ps2) + " with its " +
                         std::to_string(margin) + "-pixel margin lies outside the 321 x 241 raster");
}

void RequireGrayRegion(const char* operation, Point ps1, Point ps2, Point pd, const Bitmap24& work) {
    RequireWorkBitmap(operation, work);
    if (!IsInside(ps1, ps2, kWorkWidth, kWorkHeight))
        throw Error(std::string(operation) + ": source region " + RegionText(ps1, ps2) +
                         " lies outside the 320 x 240 working bitmap");
    const Point pd2{pd.X + (ps2.X - ps1.X), pd.Y + (ps2.Y - ps1.Y)};
    if (!IsInside(pd, pd2, Raster::kColumns, Raster::kRows))
        throw Error(std::string(operation) + ": destination region " + RegionText(pd, pd2) +
                         " lies outside the 321 x 241 raster");
}

// Writes grayOf(pixel) of every pixel of the source region of `work` into `gray` at pd.
template <typename GrayOf>
void ConvertToGray(const char* operation, Point ps1, Point ps2, Point pd, const Bitmap24& work, Raster& gray,
                   GrayOf grayOf, int32_t threads) {
    if (IsEmptyRegion(ps1, ps2)) return;
    RequireGrayRegion(operation, ps1, ps2, pd, work);
    // The raster is stored column by column and the bitmap line by line: each thread takes a
    // band of columns, so that no two threads write into the same cache line of the raster.
    const int32_t bands = (ps2.X - ps1.X) / kColumnsPerBand + 1;
    ParallelFor(bands, threads, 1, [&](int32_t band) {
        const int firstX = ps1.X + band * kColumnsPerBand;
        const int lastX = std::min(ps2.X, firstX + kColumnsPerBand - 1);
        for (int y = ps1.Y; y <= ps2.Y; ++y) {
            const Rgb* row = work.ScanLine(y);
            for (int x = firstX; x <= lastX; ++x) gray(pd.X + (x - ps1.X), pd.Y + (y - ps1.Y)) = grayOf(row[x]);
        }
    });
}

int32_t LumaOf(Rgb c) {
    const long double sum = c.R * kLumaRed + c.G * kLumaGreen + c.B * kLumaBlue + kHalf;
    return static_cast<int32_t>(sum);
}

int32_t Sum3x3(const Raster& a, int x, int y) {
    int32_t s = 0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) s += a(x + i, y + j);
    return s;
}

// All 25 cells with weight 1 and the centre with weight 3.
int32_t CentreWeightedSum5x5(const Raster& a, int x, int y) {
    int32_t s = 0;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) s += a(x + i, y + j);
    return s + 2 * a(x, y);
}

int32_t SobelX(const Raster& s, int x, int y) {
    return (s(x + 1, y - 1) + 2 * s(x + 1, y) + s(x + 1, y + 1)) -
           (s(x - 1, y - 1) + 2 * s(x - 1, y) + s(x - 1, y + 1));
}

int32_t SobelY(const Raster& s, int x, int y) {
    return (s(x - 1, y + 1) + 2 * s(x, y + 1) + s(x + 1, y + 1)) -
           (s(x - 1, y - 1) + 2 * s(x, y - 1) + s(x + 1, y - 1));
}

// Components beyond the polar tables arise only from smoothed levels above 255; keeping them
// inside keeps every later table lookup inside the tables too.
int32_t ClampToTables(int32_t g) { return std::clamp(g, -kGradientLimit, kGradientLimit); }

}  // namespace

void InspectionEngine::GrayFromRed(Point ps1, Point ps2, Point pd) {
    ConvertToGray("GrayFromRed", ps1, ps2, pd, picture_.work, rasters_->gray, [](Rgb c) { return int32_t{c.R}; },
                  Threads());
}

void InspectionEngine::GrayFromLuma(Point ps1, Point ps2, Point pd) {
    ConvertToGray("GrayFromLuma", ps1, ps2, pd, picture_.work, rasters_->gray, LumaOf, Threads());
}

void InspectionEngine::GrayFromMean(Point ps1, Point ps2, Point pd) {
    ConvertToGray("GrayFromMean", ps1, ps2, pd, picture_.work, rasters_->gray,
                  [](Rgb c) { return (int32_t{c.B} + c.G + c.R) / 3; }, Threads());
}

void InspectionEngine::Smooth3x3(Point ps1, Point ps2, Raster* pis, Raster* pid) {
    if (IsEmptyRegion(ps1, ps2)) return;
    RequireRasterRegion("Smooth3x3", ps1, ps2, 2);
    if (pis == pid) {  // in place: each sum reads the sums already written, in this order
        for (int y = ps1.Y - 1; y <= ps2.Y + 1; ++y)
            for (int x = ps1.X - 1; x <= ps2.X + 1; ++x) (*pid)(x, y) = Sum3x3(*pis, x, y) / 9;
        return;
    }
    ParallelFor(ps2.X - ps1.X + 3, Threads(), kLinesPerChunk, [&](int32_t i) {
        const int x = ps1.X - 1 + i;
        for (int y = ps1.Y - 1; y <= ps2.Y + 1; ++y) (*pid)(x, y) = Sum3x3(*pis, x, y) / 9;
    });
}

void InspectionEngine::Smooth5x5(Point ps1, Point ps2, int32_t divisor) {
    if (IsEmptyRegion(ps1, ps2)) return;
    if (divisor <= 0)
        throw Error("Smooth5x5: divisor (Noise) must be positive, is " +
                         std::to_string(divisor));
    RequireRasterRegion("Smooth5x5", ps1, ps2, 2);
    ParallelFor(ps2.X - ps1.X + 1, Threads(), kLinesPerChunk, [&](int32_t i) {
        const int x = ps1.X + i;
        for (int y = ps1.Y; y <= ps2.Y; ++y)
            rasters_->smoothed(x, y) = CentreWeightedSum5x5(rasters_->gradientX, x, y) / divisor;
    });
}

void InspectionEngine::ComputeGradient(Point ps1, Point ps2, int32_t threshold) {
    if (IsEmptyRegion(ps1, ps2)) return;
    RequireRasterRegion("ComputeGradient", ps1, ps2, 1);
    ParallelFor(ps2.X - ps1.X + 1, Threads(), kLinesPerChunk, [&](int32_t i) {
        const int x = ps1.X + i;
        for (int y = ps1.Y; y <= ps2.Y; ++y) {
            int32_t gx = ClampToTables(SobelX(rasters_->smoothed, x, y));
            int32_t gy = ClampToTables(SobelY(rasters_->smoothed, x, y));
            if (threshold > 0 && RoundedLength(gx, gy) < threshold) {
                gx = 0;
                gy = 0;
            }
            rasters_->gradientX(x, y) = gx;
            rasters_->gradientY(x, y) = gy;
        }
    });
}

void InspectionEngine::Preprocess(const SlotRecord& r) {
    RequireWorkBitmap("Preprocess", picture_.work);
    const Point origin{0, 0};
    const Point lastPixel{kWorkWidth - 1, kWorkHeight - 1};
    switch (r.grayConversion) {
        case kGraySelectRed: GrayFromRed(origin, lastPixel, origin); break;
        case kGraySelectLuma: GrayFromLuma(origin, lastPixel, origin); break;
        case kGraySelectAverage: GrayFromMean(origin, lastPixel, origin); break;
        default: break;  // no conversion: rasters_->gray keeps its contents
    }

    const Point ps1 = kWorkRegionTopLeft;
    const Point ps2 = kWorkRegionBottomRight;
    rasters_->smoothed = rasters_->gray;
    rasters_->gradientX = rasters_->gray;
    if (r.smoothing <= 0) {
        Smooth5x5(ps1, ps2, r.smoothingDivisor);
    } else {
        Smooth3x3(ps1, ps2, &rasters_->gradientX, &rasters_->smoothed);
        if (r.smoothing >= kSoftTwoPasses) {
            Smooth3x3(ps1, ps2, &rasters_->smoothed, &rasters_->gradientX);
            if (r.smoothing == kSoftTwoPasses) rasters_->smoothed = rasters_->gradientX;
            else Smooth3x3(ps1, ps2, &rasters_->gradientX, &rasters_->smoothed);
        }
    }
    ComputeGradient(ps1, ps2, r.gradientThreshold);
}

}  // namespace kensa
