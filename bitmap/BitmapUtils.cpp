#include "bitmap/BitmapUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <kensa/Errors.h>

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
    Rgb a, b, c, d;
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
// footprint gap exceeds the footprint itself; clamping before or after rounding gives the same
// byte. The rounding mode is never changed, so rounding to an integer in the current mode is
// rounding to nearest with halves to even.
uint8_t ToChannel(double sum, double area) {
    const long double mean = sum / static_cast<long double>(area);
    return static_cast<uint8_t>(std::lrint(std::clamp(mean, 0.0L, kMaxChannel)));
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

// A footprint that covers a cell whole along an axis overlaps it by 1 around the centre 0.5.
bool IsWhole(const Overlap& overlap) { return overlap.width == 1 && overlap.centre == 0.5L; }

// One source column under a destination column's footprint: the clamped columns of its cell's
// left and right samples and the footprint's overlap with the cell.
struct ColumnCell {
    int left;
    int right;
    Overlap overlap;
    bool whole;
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
        for (int n = FirstCell(span); n <= LastCell(span); ++n) {
            const Overlap overlap = CellOverlap(span.start, span.end, n);
            table.cells.push_back(
                {Clamp(n, lastColumn), Clamp(n + 1, lastColumn), overlap, IsWhole(overlap)});
        }
    }
    table.starts.push_back(table.cells.size());
    return table;
}

// The integral over a cell covered whole (weight 1, centre 0.5) is the mean of its corners,
// (a + b + c + d) / 4, exact in extended precision: a multiple of 1/4 below 256. Added to a sum
// of 0 or of at least 1/8 (sums stay far below 2^51), the extended sum needs at most 64
// significant bits, so it is exact and its rounding to double is the one rounding a double
// addition makes. Smaller sums take the extended addition.
constexpr double kSingleRoundingFloor = 0.125;

void AddWholeCellIntegral(double& sum, int cornerTotal) {
    const double mean = cornerTotal * 0.25;
    if (sum == 0 || std::fabs(sum) >= kSingleRoundingFloor)
        sum += mean;
    else
        sum = static_cast<double>(sum + static_cast<long double>(mean));
}

void AddWholeCell(ChannelSums& sums, const Rgb* upper, const Rgb* lower,
                  const ColumnCell& column) {
    const Rgb& a = upper[column.left];
    const Rgb& b = upper[column.right];
    const Rgb& c = lower[column.left];
    const Rgb& d = lower[column.right];
    AddWholeCellIntegral(sums.red, a.R + b.R + c.R + d.R);
    AddWholeCellIntegral(sums.green, a.G + b.G + c.G + d.G);
    AddWholeCellIntegral(sums.blue, a.B + b.B + c.B + d.B);
}

// Adds the cells of one source row (the cells between rows `upper` and `lower`) under one
// destination footprint, left to right. The sums are kept in a local copy, which the pixel reads
// cannot alias.
void AddCellRow(ChannelSums& sums, const Rgb* upper, const Rgb* lower, const Overlap& row,
                bool wholeRow, const ColumnCell* firstColumn, const ColumnCell* endColumn) {
    ChannelSums local = sums;
    for (const ColumnCell* column = firstColumn; column != endColumn; ++column) {
        if (wholeRow && column->whole) {
            AddWholeCell(local, upper, lower, *column);
            continue;
        }
        const Cell cell{upper[column->left], upper[column->right], lower[column->left],
                        lower[column->right]};
        AddCell(local, cell, column->overlap, row);
    }
    sums = local;
}

// One destination row. Each footprint adds its cells row by row and, within a row, left to
// right, exactly as one footprint at a time would; the footprints of the row advance together
// through the source rows so that their independent sums overlap in time. `sums` holds one entry
// per destination column.
void ResampleRow(const Bitmap24& source, const ColumnCells& columns, const Span& rows,
                 double area, std::span<ChannelSums> sums, RgbRow out) {
    std::fill(sums.begin(), sums.end(), ChannelSums{});
    const int lastRow = source.Height() - 1;
    for (int m = FirstCell(rows); m <= LastCell(rows); ++m) {
        const Rgb* upper = source.ScanLine(Clamp(m, lastRow));
        const Rgb* lower = source.ScanLine(Clamp(m + 1, lastRow));
        const Overlap row = CellOverlap(rows.start, rows.end, m);
        const bool wholeRow = IsWhole(row);
        for (size_t i = 0; i < sums.size(); ++i)
            AddCellRow(sums[i], upper, lower, row, wholeRow,
                       columns.cells.data() + columns.starts[i],
                       columns.cells.data() + columns.starts[i + 1]);
    }
    for (size_t i = 0; i < sums.size(); ++i)
        out[i] = Rgb{ToChannel(sums[i].blue, area), ToChannel(sums[i].green, area),
                         ToChannel(sums[i].red, area)};
}

int ThreadCount() {
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}

int ThreadIndex() {
#ifdef _OPENMP
    return omp_get_thread_num();
#else
    return 0;
#endif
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
    // Rows are independent; each thread sums into its own slice, so nothing is allocated (and
    // nothing can throw) inside the parallel loop.
    std::vector<ChannelSums> sums(static_cast<size_t>(ThreadCount()) * newWidth);
#pragma omp parallel for schedule(dynamic)
    for (int j = 0; j < newHeight; ++j) {
        const size_t first = static_cast<size_t>(ThreadIndex()) * newWidth;
        const std::span<ChannelSums> slice(sums.data() + first, static_cast<size_t>(newWidth));
        ResampleRow(source, columns, SpanOf(j, sy), area, slice, result->ScanLine(j));
    }
    return result;
}

}  // namespace kensa
