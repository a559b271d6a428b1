// Verification correlation of a candidate and the geometry of its outline.
#include <cmath>
#include <vector>

#include "support/CheckedRange.h"
#include "engine/InspectionEngine.h"
#include "engine/tables/PolarTables.h"
#include "support/ProcessorFeatures.h"
#include "engine/search/SearchGeometry.h"

namespace kensa {

namespace {

// Samples are taken only where the 2 x 2 bilinear neighbourhood lies inside the raster.
constexpr int kSampleFirst = 1;
constexpr int kSampleLastX = kWorkWidth - 2;   // 318
constexpr int kSampleLastY = kWorkHeight - 2;  // 238

struct Turn {
    long double cosT;
    long double sinT;
    long double cx;
    long double cy;

    Turn(double theta, int32_t centreX, int32_t centreY)
        : cosT(std::cos(static_cast<long double>(theta))),
          sinT(std::sin(static_cast<long double>(theta))),
          cx(centreX),
          cy(centreY) {}

    long double X(long double x, long double y) const { return cosT * (x - cx) + sinT * (y - cy) + cx; }
    long double Y(long double x, long double y) const { return -sinT * (x - cx) + cosT * (y - cy) + cy; }
};

// Bilinear sample of rasters_->gray at (u, v); 0 outside the admissible area.
[[gnu::always_inline]] inline long double GraySample(const Raster& gray, long double u, long double v) {
    // Trunc(u) lies in 1..318 exactly when u lies in [1, 319); tested before the conversion,
    // which a point far off the raster would overflow.
    if (!(u >= kSampleFirst && u < kSampleLastX + 1 && v >= kSampleFirst && v < kSampleLastY + 1))
        return 0;
    const int32_t iu = static_cast<int32_t>(u);
    const int32_t iv = static_cast<int32_t>(v);
    const long double fu = u - iu;
    const long double fv = v - iv;
    const long double left = (1 - fv) * gray(iu, iv) + fv * gray(iu, iv + 1);
    const long double right = (1 - fv) * gray(iu + 1, iv) + fv * gray(iu + 1, iv + 1);
    return (1 - fu) * left + fu * right;
}

struct CorrelationSums {
    int32_t n = 0;
    double sumTI = 0;
    double sumI = 0;
    double sumII = 0;
};

// The sums over the rectangle, row by row, in extended precision rounded to double at each step.
// The turn's products of a column and of a row are the same for every sample that shares them,
// so each is worked out once.
[[gnu::always_inline]] inline CorrelationSums SumRectangle(const Raster& gray, const int32_t* templatePixels,
                                                           const Turn& turn, int32_t X1, int32_t Y1, int32_t X2,
                                                           int32_t Y2) {
    CorrelationSums s;
    const int64_t width = int64_t{X2} - X1 + 1;  // at most kPositionCount samples in all
    std::vector<long double> columnX(static_cast<size_t>(width));
    std::vector<long double> columnY(static_cast<size_t>(width));
    for (int64_t i = 0; i < width; ++i) {
        const long double x = X1 + i;
        columnX[i] = turn.cosT * (x - turn.cx);
        columnY[i] = -turn.sinT * (x - turn.cx);
    }
    // 64-bit counters: a rectangle may end at the largest 32-bit value.
    for (int64_t Y = Y1; Y <= Y2; ++Y) {
        const long double y = Y;
        const long double rowX = turn.sinT * (y - turn.cy);
        const long double rowY = turn.cosT * (y - turn.cy);
        for (int64_t i = 0; i < width; ++i) {
            const long double I = GraySample(gray, columnX[i] + rowX + turn.cx, columnY[i] + rowY + turn.cy);
            s.sumTI = s.sumTI + templatePixels[s.n] * I;
            s.sumI = s.sumI + I;
            s.sumII = s.sumII + I * I;
            ++s.n;
        }
    }
    return s;
}

// With SSE3 the truncations of the sample coordinates take one instruction (FISTTP) instead of
// a switch of the rounding mode and back; the integers are the same.
[[gnu::target("sse3")]] CorrelationSums SumRectangleSse3(const Raster& gray, const int32_t* templatePixels,
                                                         const Turn& turn, int32_t X1, int32_t Y1, int32_t X2,
                                                         int32_t Y2) {
    return SumRectangle(gray, templatePixels, turn, X1, Y1, X2, Y2);
}
CorrelationSums SumRectanglePlain(const Raster& gray, const int32_t* templatePixels, const Turn& turn, int32_t X1,
                                  int32_t Y1, int32_t X2, int32_t Y2) {
    return SumRectangle(gray, templatePixels, turn, X1, Y1, X2, Y2);
}
// The form for the processor the program runs on.
CorrelationSums SumRectangleHere(const Raster& gray, const int32_t* templatePixels, const Turn& turn, int32_t X1,
                                 int32_t Y1, int32_t X2, int32_t Y2) {
    if (Processor().sse3) return SumRectangleSse3(gray, templatePixels, turn, X1, Y1, X2, Y2);
    return SumRectanglePlain(gray, templatePixels, turn, X1, Y1, X2, Y2);
}

}  // namespace

double InspectionEngine::Correlation(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t cx,
                                     int32_t cy, double theta) {
    const InspectionSlot& slot = *slots_.entries[currentSlot_];
    if (X2 < X1 || Y2 < Y1) return 0;
    const int64_t samples = (int64_t{X2} - X1 + 1) * (int64_t{Y2} - Y1 + 1);
    // A rectangle with more samples than the template can hold has no template to pair with.
    if (samples > kPositionCount) return 0;

    const Turn turn(theta, cx, cy);
    const CorrelationSums s = SumRectangleHere(rasters_->gray, slot.templatePixels.data(), turn, X1, Y1, X2, Y2);
    const long double num = static_cast<long double>(s.n) * s.sumTI - static_cast<long double>(s.sumI) * slot.templateSum;
    const long double den = static_cast<long double>(s.n) * s.sumII - static_cast<long double>(s.sumI) * s.sumI;
    if (den <= 0 || slot.templateSpread == 0) return 0;
    return static_cast<double>(num / (std::sqrt(den) * slot.templateSpread));
}

// ---- Candidate geometry ----------------------------------------------------------------------

CandidatePair CandidatePairOf(const SearchState& search, int32_t c, int32_t half) {
    return {{search.candidates[0][c] + half, search.candidates[1][c] + half},
            {search.candidates[3][c] + half, search.candidates[4][c] + half}};
}

Point VerificationCentre(const CandidatePair& pq) {
    return {(pq.Q.X - pq.P.X) / 2 + pq.P.X, (pq.Q.Y - pq.P.Y) / 2 + pq.P.Y};
}

// The frame's W and H come from the slot record and may be anything: the rectangles are worked
// out in 64 bits, and W and H are kept as given rather than recomputed from the corners.
BoundRect VerificationRect(Point centre, int32_t W, int32_t H) {
    const int64_t x1 = centre.X - (int64_t{W} - 1) / 2;
    const int64_t y1 = centre.Y - (int64_t{H} - 1) / 2;
    return {FitInt32(x1, "verification: the rectangle's left column"),
            FitInt32(y1, "verification: the rectangle's top row"),
            FitInt32(x1 + W - 1, "verification: the rectangle's right column"),
            FitInt32(y1 + H - 1, "verification: the rectangle's bottom row"), W, H};
}

Point OutlineCentre(const CandidatePair& pq) {
    const long double mx = pq.P.X + (static_cast<long double>(pq.Q.X) - pq.P.X) / 2.0L;
    const long double my = pq.P.Y + (static_cast<long double>(pq.Q.Y) - pq.P.Y) / 2.0L;
    return {RoundHalfUpChecked(mx, "the outline centre x"),
            RoundHalfUpChecked(my, "the outline centre y")};
}

std::array<Point, 4> OutlineCorners(Point centre, int32_t W, int32_t H, double theta) {
    const int64_t x1 = centre.X - int64_t{W} / 2;
    const int64_t y1 = centre.Y - int64_t{H} / 2;
    const int64_t x2 = x1 + W - 1;
    const int64_t y2 = y1 + H - 1;
    const Turn turn(theta, centre.X, centre.Y);
    auto turned = [&turn](int64_t x, int64_t y) {
        return Point{RoundHalfUpChecked(turn.X(x, y), "an outline corner x"),
                      RoundHalfUpChecked(turn.Y(x, y), "an outline corner y")};
    };
    return {turned(x1, y1), turned(x2, y1), turned(x2, y2), turned(x1, y2)};
}

}  // namespace kensa
