#include "bitmap/BitmapUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "bitmap/Errors.h"

namespace kensa {

namespace {

// How the unit reports a source without pixels.
constexpr const char* kAssertMessage = "アサートの失敗";
constexpr const char* kUnitName = "BitmapUtils";
constexpr int kAssertLine = 185;

// A footprint starts half a pixel before its first sample and ends 0.000001 short of the next
// footprint's start, so neighbouring footprints never share a boundary.
constexpr long double kFootprintStart = 0.5L;
constexpr long double kFootprintEnd = 0.500001L;

constexpr long double kMaxChannel = 255.0L;

// The part of the footprint [lo, hi] that lies in the unit cell [n, n + 1]: its width and its
// centre measured from n.
struct Overlap {
    long double width;
    long double centre;
};

Overlap CellOverlap(double lo, double hi, int n) {
    const long double start = n;
    if (start > lo && start + 1 < hi) return {1.0L, 0.5L};
    if (start + 1 < hi) return {1 - (lo - start), (lo - start + 1) / 2};
    if (start > lo) {
        const long double width = hi - start;
        return {width, width / 2};
    }
    return {hi - lo, ((hi - start) + (lo - start)) / 2};
}

// The four corner pixels of the cell between samples (n, m) and (n + 1, m + 1), edges clamped.
struct Cell {
    TTriple a, b, c, d;
};

// Sums of the three channels over one destination footprint.
struct ChannelSums {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// Adds the integral of one channel's bilinear surface over the overlap (wx x wy centred at
// (cx, cy)) to `sum`; the mean of a bilinear function over a rectangle is its value at the centre.
void AddCellIntegral(double& sum, int a, int b, int c, int d, long double weight, long double cx,
                     long double cy) {
    const int slopeU = b - a;
    const int slopeV = c - a;
    const int twist = d + a - b - c;
    sum = sum + weight * (a + slopeU * cx + slopeV * cy + twist * cx * cy);
}

void AddCell(ChannelSums& sums, const Cell& cell, const Overlap& column, const Overlap& row) {
    const long double weight = column.width * row.width;
    AddCellIntegral(sums.red, cell.a.R, cell.b.R, cell.c.R, cell.d.R, weight, column.centre,
                    row.centre);
    AddCellIntegral(sums.green, cell.a.G, cell.b.G, cell.c.G, cell.d.G, weight, column.centre,
                    row.centre);
    AddCellIntegral(sums.blue, cell.a.B, cell.b.B, cell.c.B, cell.d.B, weight, column.centre,
                    row.centre);
}

// Rounds to the nearest integer, halves to the even neighbour, and keeps the result a byte.
// The mean lies within 0..255 except for enlargements beyond a million times, where the
// footprint gap exceeds the footprint itself.
uint8_t ToChannel(double sum, double area) {
    const long double mean = sum / static_cast<long double>(area);
    const long double below = std::floor(mean);
    const long double fraction = mean - below;
    long double rounded = below;
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(below, 2.0L) != 0)) rounded += 1;
    return static_cast<uint8_t>(std::clamp(rounded, 0.0L, kMaxChannel));
}

int Clamp(int index, int last) { return std::clamp(index, 0, last); }

// The source footprint of one destination pixel, in source sample positions.
struct Footprint {
    double x0, x1, y0, y1;
};

Footprint FootprintOf(int i, int j, double sx, double sy) {
    const long double wideX = sx;
    const long double wideY = sy;
    return {static_cast<double>(i * wideX - kFootprintStart),
            static_cast<double>((i + 1) * wideX - kFootprintEnd),
            static_cast<double>(j * wideY - kFootprintStart),
            static_cast<double>((j + 1) * wideY - kFootprintEnd)};
}

ChannelSums SumFootprint(const Bitmap24& source, const Footprint& f) {
    const int lastColumn = source.Width() - 1;
    const int lastRow = source.Height() - 1;
    const int firstM = static_cast<int>(std::floor(f.y0));
    const int lastM = static_cast<int>(std::floor(f.y1));
    const int firstN = static_cast<int>(std::floor(f.x0));
    const int lastN = static_cast<int>(std::floor(f.x1));
    ChannelSums sums;
    for (int m = firstM; m <= lastM; ++m) {
        const TTriple* upper = source.ScanLine(Clamp(m, lastRow));
        const TTriple* lower = source.ScanLine(Clamp(m + 1, lastRow));
        const Overlap row = CellOverlap(f.y0, f.y1, m);
        for (int n = firstN; n <= lastN; ++n) {
            const int left = Clamp(n, lastColumn);
            const int right = Clamp(n + 1, lastColumn);
            const Cell cell{upper[left], upper[right], lower[left], lower[right]};
            AddCell(sums, cell, CellOverlap(f.x0, f.x1, n), row);
        }
    }
    return sums;
}

void CheckSizes(const Bitmap24& source, int newWidth, int newHeight) {
    if (source.Width() <= 0 || source.Height() <= 0)
        throw AssertionError(kAssertMessage, kUnitName, kAssertLine);
    if (newWidth < 1 || newHeight < 1)
        throw AssertionError(kAssertMessage + std::string(": new size ") +
                                 std::to_string(newWidth) + " x " + std::to_string(newHeight) +
                                 " is below 1 x 1",
                             kUnitName, kAssertLine);
}

}  // namespace

std::unique_ptr<Bitmap24> ResampleBitmap(const Bitmap24& source, int newWidth, int newHeight) {
    CheckSizes(source, newWidth, newHeight);
    const int width = source.Width();
    const int height = source.Height();
    const double sx = static_cast<long double>(width) / newWidth;
    const double sy = static_cast<long double>(height) / newHeight;
    const double area =
        static_cast<long double>(int64_t{width} * height) / newWidth / newHeight;

    auto result = std::make_unique<Bitmap24>(newWidth, newHeight);
    for (int j = 0; j < newHeight; ++j) {
        PTripleArray row = result->ScanLine(j);
        for (int i = 0; i < newWidth; ++i) {
            const ChannelSums sums = SumFootprint(source, FootprintOf(i, j, sx, sy));
            row[i] = TTriple{ToChannel(sums.blue, area), ToChannel(sums.green, area),
                             ToChannel(sums.red, area)};
        }
    }
    return result;
}

}  // namespace kensa
