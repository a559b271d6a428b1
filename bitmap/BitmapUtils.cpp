#include "bitmap/BitmapUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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

// The source span of one destination pixel along one axis: from `start` to `end` in sample
// positions.
struct Span {
    double start;
    double end;
};

Span SpanOf(int index, double scale) {
    const long double wide = scale;
    return {static_cast<double>(index * wide - kFootprintStart),
            static_cast<double>((index + 1) * wide - kFootprintEnd)};
}

int FirstCell(const Span& span) { return static_cast<int>(std::floor(span.start)); }
int LastCell(const Span& span) { return static_cast<int>(std::floor(span.end)); }

// One source column under a destination column's footprint: the clamped columns of its cell's
// left and right samples and the footprint's overlap with the cell.
struct ColumnCell {
    int left;
    int right;
    Overlap overlap;
};

// The column cells of every destination column depend only on that column, so they are worked
// out once per call: cells[starts[i]] to cells[starts[i + 1] - 1] belong to column i.
struct ColumnCells {
    std::vector<ColumnCell> cells;
    std::vector<size_t> starts;
};

ColumnCells ColumnCellsOf(int sourceWidth, int newWidth, double sx) {
    ColumnCells table;
    table.starts.reserve(static_cast<size_t>(newWidth) + 1);
    const int lastColumn = sourceWidth - 1;
    for (int i = 0; i < newWidth; ++i) {
        table.starts.push_back(table.cells.size());
        const Span span = SpanOf(i, sx);
        for (int n = FirstCell(span); n <= LastCell(span); ++n)
            table.cells.push_back({Clamp(n, lastColumn), Clamp(n + 1, lastColumn),
                                   CellOverlap(span.start, span.end, n)});
    }
    table.starts.push_back(table.cells.size());
    return table;
}

ChannelSums SumFootprint(const Bitmap24& source, const Span& rows, const ColumnCell* firstColumn,
                         const ColumnCell* endColumn) {
    const int lastRow = source.Height() - 1;
    ChannelSums sums;
    for (int m = FirstCell(rows); m <= LastCell(rows); ++m) {
        const TTriple* upper = source.ScanLine(Clamp(m, lastRow));
        const TTriple* lower = source.ScanLine(Clamp(m + 1, lastRow));
        const Overlap row = CellOverlap(rows.start, rows.end, m);
        for (const ColumnCell* column = firstColumn; column != endColumn; ++column) {
            const Cell cell{upper[column->left], upper[column->right], lower[column->left],
                            lower[column->right]};
            AddCell(sums, cell, column->overlap, row);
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
    const double area = static_cast<long double>(int64_t{width} * height) / newWidth / newHeight;

    auto result = std::make_unique<Bitmap24>(newWidth, newHeight);
    const ColumnCells columns = ColumnCellsOf(width, newWidth, sx);
    for (int j = 0; j < newHeight; ++j) {
        const Span rows = SpanOf(j, sy);
        PTripleArray row = result->ScanLine(j);
        for (int i = 0; i < newWidth; ++i) {
            const ChannelSums sums = SumFootprint(source, rows, &columns.cells[columns.starts[i]],
                                                  columns.cells.data() + columns.starts[i + 1]);
            row[i] = TTriple{ToChannel(sums.blue, area), ToChannel(sums.green, area),
                             ToChannel(sums.red, area)};
        }
    }
    return result;
}

}  // namespace kensa
