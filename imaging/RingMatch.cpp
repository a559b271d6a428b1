// Ring descriptors: the votes of a window's ring sets, the progressive similarity with a
// template square, and the search of the second square on an annulus.
#include <cmath>

#include "imaging/Parallel.h"

#include "imaging/ImageProcess.h"
#include "imaging/PolarTables.h"
#include "imaging/SearchGeometry.h"

namespace kensa {

namespace {

// CacheFlags bits 0 .. 4 mark a cached cumulative energy per ring set, and bits 8 .. 12 a cached
// cumulative second-stage dot.
constexpr int kDotBitBase = 8;
constexpr int32_t kMemoRejected = 1;    // imgMatch: evaluated and rejected
constexpr int32_t kPositionsPerChunk = 256;

bool InsideTables(int32_t gx, int32_t gy) {
    return gx >= -kGradientLimit && gx <= kGradientLimit && gy >= -kGradientLimit && gy <= kGradientLimit;
}

// Ring set k starts after the last ring of set k - 1: set 1 runs from ring 5 to ring 9.
int FirstRingOf(int k) { return k == 0 ? 0 : RingLast[k - 1] + 1; }

// Sum over the 36 bins (outer) and the radii of ring set k (inner) of h[bin][r] squared.
int64_t SetEnergy(const VoteHistogram& h, int k) {
    int64_t sum = 0;
    for (int bin = 0; bin < kDirectionBins; ++bin)
        for (int i = FirstRingOf(k); i <= RingLast[k]; ++i) {
            const int r = RingRadius[i];
            sum += int64_t{h[bin][r]} * h[bin][r];
        }
    return sum;
}

bool FlagSet(int32_t p, int bit) { return (CacheFlags[p] & (1 << bit)) != 0; }
void SetFlag(int32_t p, int bit) { CacheFlags[p] |= (1 << bit); }

// Normalised correlation dot / (sqrt(energy) * norm); a zero energy or norm gives 0 instead of a
// division by zero.
double Similarity(int64_t dot, double energy, double templateNorm) {
    const long double den = std::sqrt(static_cast<long double>(energy)) * templateNorm;
    if (den == 0) return 0;
    return static_cast<double>(dot / den);
}

}  // namespace

int64_t TImageProcess::fncRingVote(int32_t x, int32_t y, int32_t k, VoteHistogram& hist) {
    // Maps the 101 x 101 stencil onto the window: for class 0 the shift is 40, so stencil point
    // (50, 50) lands on (x + 10, y + 10).
    const int32_t shift = WindowShift(SizeClass);
    // Votes are added to hist without clearing it; only set k's radii enter the returned energy.
    for (int32_t e = SetBegin(RingSetEnd, k); e < RingSetEnd[k]; ++e) {
        const int32_t px = x + RingPtX[e] - shift;
        const int32_t py = y + RingPtY[e] - shift;
        // A ring pixel off the raster votes nothing, as one without gradient does.
        if (!InsideRaster(px, py)) continue;
        const int32_t gx = imgGradX(px, py);
        const int32_t gy = imgGradY(px, py);
        if (!InsideTables(gx, gy)) continue;  // never from the gradient step; guards the tables
        int32_t m = AngleOf(gx, gy) - RingPtAng[e];
        if (m < 0) m += FullTurn;
        hist[DirectionBin(m)][RingPtR[e]] += DistOf(gx, gy);
    }
    return SetEnergy(hist, k);
}

TImageProcess::TRingSimilarity TImageProcess::EvaluateProgressive(int32_t x, int32_t y,
                                                                    TRingStage stage) const {
    const TImgPrcData& slot = *PrcData[CurNum];
    const int d = stage == TRingStage::First ? 0 : 1;
    double energy = 0;
    int64_t dot = 0;
    TRingSimilarity result;
    for (int k = 0; k <= SizeClass; ++k) {
        const RingSetSums& sums = ringSums_.Ensure(x, y, k);
        energy = AddEnergy(energy, sums.energy);
        dot += sums.dot[d];
        result.w = Similarity(dot, energy, slot.tmSum[5 * d + k]);
        result.lastSet = k;
        if (k == 0 && result.w < pCurIdat->Compare[1]) {
            result.belowAtSetZero = true;
            break;
        }
        if (k > 0 && result.w < pCurIdat->Compare[0]) break;
    }
    return result;
}

void TImageProcess::EvaluateProgressiveAll(const std::vector<int32_t>& positions, TRingStage stage,
                                           RingSimilarity* outcomes) {
    const TImgPrcData& slot = *PrcData[CurNum];
    const int d = stage == TRingStage::First ? 0 : 1;
    const double inner = pCurIdat->Compare[1];
    const double accept = pCurIdat->Compare[0];
    const int32_t threads = Threads();
    if (runningEnergy_.empty()) {
        runningEnergy_.resize(kPositionCount);
        runningDot_.resize(kPositionCount);
    }
    comparing_ = positions;
    for (int k = 0; k <= SizeClass && !comparing_.empty(); ++k) {
        ringSums_.EnsureAll(comparing_, k, threads);
        goesOn_.assign(comparing_.size(), 0);
        ParallelFor(static_cast<int32_t>(comparing_.size()), threads, kPositionsPerChunk, [&](int32_t i) {
            const int32_t p = comparing_[i];
            const RingSetSums& sums = SetSums[p][k];
            // At k = 0 the stored running sums are ignored, so values left from an earlier call do
            // not leak in.
            const double energy = AddEnergy(k == 0 ? 0 : runningEnergy_[p], sums.energy);
            const int64_t dot = (k == 0 ? 0 : runningDot_[p]) + sums.dot[d];
            RingSimilarity& outcome = outcomes[p];
            outcome.w = Similarity(dot, energy, slot.tmSum[5 * d + k]);
            outcome.lastSet = k;
            outcome.belowAtSetZero = k == 0 && outcome.w < inner;
            // The last set always stops a position, so the loop ends with comparing_ empty.
            const bool stops = outcome.belowAtSetZero || (k > 0 && outcome.w < accept) || k == SizeClass;
            runningEnergy_[p] = energy;
            runningDot_[p] = dot;
            goesOn_[i] = !stops;
        });
        size_t kept = 0;
        for (size_t i = 0; i < comparing_.size(); ++i)
            if (goesOn_[i]) comparing_[kept++] = comparing_[i];
        comparing_.resize(kept);
    }
}

// Caches cumulative energies, and in the second stage cumulative dots, for sets 0 .. lastSet;
// going up from 0 means set k - 1 is cached before set k reads it, and a set already flagged is
// not rewritten.
void TImageProcess::CommitCaches(int32_t x, int32_t y, int32_t lastSet, TRingStage stage) {
    const int32_t p = PositionIndex(x, y);
    for (int k = 0; k <= lastSet; ++k) {
        const RingSetSums& sums = ringSums_.Ensure(x, y, k);
        if (!FlagSet(p, k)) {
            EnergyCache[k][p] = AddEnergy(k == 0 ? 0 : EnergyCache[k - 1][p], sums.energy);
            SetFlag(p, k);
        }
        if (stage == TRingStage::Second && !FlagSet(p, kDotBitBase + k)) {
            DotCache[k][p] = (k == 0 ? 0 : DotCache[k - 1][p]) + sums.dot[1];
            SetFlag(p, kDotBitBase + k);
        }
    }
}

TImageProcess::TRingSimilarity TImageProcess::fncProgressive(int32_t x, int32_t y, TRingStage stage) {
    const TRingSimilarity result = EvaluateProgressive(x, y, stage);
    CommitCaches(x, y, result.lastSet, stage);
    return result;
}

// A precomputed outcome is reused, but its caches are still committed so the state matches a
// direct fncProgressive.
TImageProcess::TRingSimilarity TImageProcess::SecondStageAt(int32_t qx, int32_t qy) {
    const int32_t p = PositionIndex(qx, qy);
    if (!SecondStageReady[p]) return fncProgressive(qx, qy, TRingStage::Second);
    const TRingSimilarity& result = SecondStageOutcome[p];
    CommitCaches(qx, qy, result.lastSet, TRingStage::Second);
    return result;
}

// Searches the annulus of class s around (a, b): the best window at or above Compare[0] goes into
// CandTbl rows 3 .. 6 for candidate c as x, y, score and angle, and 0 is returned when none is
// accepted.
double TImageProcess::fncRingMatch(int32_t a, int32_t b, int32_t c) {
    const int32_t s = SizeClass;
    const double accept = pCurIdat->Compare[0];
    const int32_t row = pCurIdat->tmCus;
    double result = 0;
    for (int32_t f = SetBegin(AnnSetEnd, s); f < AnnSetEnd[s]; ++f) {
        const TPoint q = AnnulusWindow(a, b, f, s);
        if (!InsideSearch(pCurIdat->rctSearch, s, q)) continue;
        // imgMatch memoises each window: 0 means not yet evaluated, kMemoRejected means rejected,
        // and any other value is the accepted score.
        int32_t& memo = imgMatch(q.X, q.Y);
        if (memo == kMemoRejected) continue;
        const double w = memo != 0 ? static_cast<double>(memo / kScoreScale) : SecondStageAt(q.X, q.Y).w;
        if (w >= accept) {
            // Only a strictly better score replaces the candidate, so the first of equal scores is
            // kept.
            if (w > result) {
                result = w;
                CandTbl[3][c] = q.X;
                CandTbl[4][c] = q.Y;
                CandTbl[5][c] = ScoreOf(w);
                CandTbl[6][c] = AnnPtAng[row][f];
            }
            if (memo == 0) memo = ScoreOf(w);
        }
        if (memo == 0) memo = kMemoRejected;
    }
    return result;
}

}  // namespace kensa
