#pragma once
// Small pure pieces of the search: rounding, the ring similarity, the ranked candidate lists and
// the geometry of a candidate (verification rectangle and outline).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include <kensa/Geometry.h>
#include "engine/records/EngineUnits.h"
#include "engine/records/EngineState.h"
#include "engine/tables/PolarTables.h"

namespace kensa {

// Direction bins of 10 degrees: bin = Trunc(m / 100000 / (π/18)) for a relative direction m in
// 0..628318 angle units. One integer multiplication and shift gives that bin for every such m
// (the tests check all of them), without two extended divisions per ring point.
constexpr uint64_t kBinMultiplier = 492167;
constexpr int kBinShift = 33;
inline int32_t DirectionBin(int32_t m) {
    return static_cast<int32_t>((static_cast<uint64_t>(m) * kBinMultiplier) >> kBinShift);
}
// The same bin by one multiplication in double precision, the form vector units take best.
constexpr long double kBinWidthRadians = 0.17453292519943295L;  // π / 18
constexpr double kBinsPerAngleUnit = static_cast<double>(1.0L / (kAngleUnitsPerRadian * kBinWidthRadians));
inline int32_t DirectionBinInDouble(int32_t m) { return static_cast<int32_t>(static_cast<double>(m) * kBinsPerAngleUnit); }
// And in single precision, which gives the same bin for every m of a turn (the tests go
// through them all) with twice the lanes per vector.
constexpr float kBinsPerAngleUnitFloat = static_cast<float>(1.0L / (kAngleUnitsPerRadian * kBinWidthRadians));
inline int32_t DirectionBinInFloat(int32_t m) {
    return static_cast<int32_t>(static_cast<float>(m) * kBinsPerAngleUnitFloat);
}

// The ring similarity of a dot product with the template, the window's energy and the
// template's norm, in extended precision.
inline double Similarity(int64_t dot, double energy, double templateNorm) {
    const long double den = std::sqrt(static_cast<long double>(energy)) * templateNorm;
    if (den == 0) return 0;
    return static_cast<double>(dot / den);
}

// The similarity in double precision: within a relative 1e-15 of Similarity, which takes it in
// extended precision and rounds it once more to a double.
inline double SimilarityEstimate(int64_t dot, double energy, double templateNorm) {
    const double den = std::sqrt(energy) * templateNorm;
    if (den == 0) return 0;
    return static_cast<double>(dot) / den;
}
// An estimate this far below a threshold, as a part of itself, puts Similarity below it too.
constexpr double kEstimateMargin = 1e-12;

// The similarity, or where it is clearly below `threshold`, its estimate: for a similarity
// that is only ever compared with that threshold, or with higher ones, the estimate will do.
inline double SimilarityUnlessClearlyBelow(int64_t dot, double energy, double templateNorm, double threshold) {
    const double estimate = SimilarityEstimate(dot, energy, templateNorm);
    if (estimate < threshold - std::abs(estimate) * kEstimateMargin - std::numeric_limits<double>::min())
        return estimate;
    return Similarity(dot, energy, templateNorm);
}

// A pixel of the 320 x 240 working raster.
inline bool InsideRaster(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < kWorkWidth && y < kWorkHeight;
}

// The second-square window that annulus point f of class s puts around the first-square
// centre (a, b): its top-left pixel. The annulus offsets are stored relative to (100, 100).
constexpr int32_t kAnnulusCentre = 100;
inline Point AnnulusWindow(int32_t a, int32_t b, int32_t f, int32_t s) {
    return {a - TmpHalf[s] + AnnPtX[f] - kAnnulusCentre, b - TmpHalf[s] + AnnPtY[f] - kAnnulusCentre};
}
// A window of class s with top-left q lies in the search rectangle (all four bounds inclusive).
inline bool InsideSearch(const BoundRect& search, int32_t s, Point q) {
    return q.X >= search.X1 && q.X <= search.X2 - TmpSize[s] && q.Y >= search.Y1 && q.Y <= search.Y2 - TmpSize[s];
}
// Calls visit(f, q) for every annulus point f of class s around (a, b), in order, whose window
// q lies in the search rectangle and in rows firstRow .. endRow - 1. The points of a class are
// listed row by row, so those rows' points are one stretch of the list.
template <typename Visit>
void ForEachAnnulusWindowInRows(const BoundRect& search, int32_t s, int32_t a, int32_t b, int32_t firstRow,
                                int32_t endRow, Visit visit) {
    const int32_t rowOffset = b - TmpHalf[s] - kAnnulusCentre;  // q.Y - AnnPtY[f]
    const int32_t* setFirst = AnnPtY + SetBegin(AnnSetEnd, s);
    const int32_t* setEnd = AnnPtY + AnnSetEnd[s];
    const int32_t* from = std::lower_bound(setFirst, setEnd, firstRow - rowOffset);
    const int32_t* to = std::lower_bound(from, setEnd, endRow - rowOffset);
    for (auto f = static_cast<int32_t>(from - AnnPtY); f < to - AnnPtY; ++f) {
        const Point q = AnnulusWindow(a, b, f, s);
        if (InsideSearch(search, s, q)) visit(f, q);
    }
}
// The same for every row of the search rectangle.
template <typename Visit>
void ForEachAnnulusWindow(const BoundRect& search, int32_t s, int32_t a, int32_t b, Visit visit) {
    ForEachAnnulusWindowInRows(search, s, a, b, search.Y1, search.Y2 - TmpSize[s] + 1, visit);
}

// Size classes that index the size tables.
constexpr int32_t kSizeClassCount = 5;
inline bool IsSizeClass(int32_t s) { return s >= 0 && s < kSizeClassCount; }

// A list of the best `capacity` scores. Until it is full every offered score enters; then a
// score enters only when it is not below the smallest one, replacing the first slot that holds
// the smallest score (or the slot just written, when that one holds it).
class RankedList {
public:
    RankedList(int32_t* scores, int32_t* cands, int32_t capacity)
        : scores_(scores), cands_(cands), capacity_(capacity) {}

    bool Admits(int32_t score) const { return score >= minScore_; }
    // Stores (score, cand); the caller has checked Admits.
    void Insert(int32_t score, int32_t cand);
    int32_t Count() const { return count_; }

private:
    int32_t* scores_;
    int32_t* cands_;
    int32_t capacity_;
    int32_t count_ = 0;
    int32_t minScore_ = 0;
    int32_t minSlot_ = 0;
};

// The centre of the first-square window P and of the second-square window Q of a candidate.
struct CandidatePair {
    Point P;
    Point Q;
};
CandidatePair CandidatePairOf(const SearchState& search, int32_t c, int32_t half);

// Verification: centre by the half difference cut toward zero; rectangle reaching (W - 1) div 2
// to the left of it and (H - 1) div 2 above it.
Point VerificationCentre(const CandidatePair& pq);
BoundRect VerificationRect(Point centre, int32_t W, int32_t H);

// Outline: centre by the midpoint rounded half up; rectangle reaching W div 2 to the left and
// H div 2 above; corners turned by theta about the centre, in the order top-left, top-right,
// bottom-right, bottom-left of the unturned rectangle.
Point OutlineCentre(const CandidatePair& pq);
std::array<Point, 4> OutlineCorners(Point centre, int32_t W, int32_t H, double theta);

}  // namespace kensa
