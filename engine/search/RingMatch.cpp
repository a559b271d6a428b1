// Ring descriptors: the votes of a window's ring sets, the progressive similarity with a
// template square, and the search of the second square on an annulus.
#include <algorithm>
#include <cmath>

#include "support/Parallel.h"

#include "engine/InspectionEngine.h"
#include "engine/tables/PolarTables.h"
#include "engine/search/SearchGeometry.h"

namespace kensa {

namespace {

// In cacheFlags, bit k marks energyCache[k] as written, and bit kDotBitBase + k marks dotCache[k].
constexpr int kDotBitBase = 8;
constexpr int32_t kMemoRejected = 1;    // rasters_->matchMemo: evaluated and rejected

// Sum over the 36 bins (outer) and the radii of ring set k (inner) of h[bin][r] squared.
int64_t SetEnergy(const VoteHistogram& h, int k) {
    // The sum reads only the radii of set k, but across all bins, whatever other sets have voted
    // into `hist`.
    int64_t sum = 0;
    for (int bin = 0; bin < kDirectionBins; ++bin)
        for (int i = FirstRingOf(k); i <= RingLast[k]; ++i) {
            const int r = RingRadius[i];
            sum += int64_t{h[bin][r]} * h[bin][r];
        }
    return sum;
}

// The similarity a memo holds as a score.
double MemoScore(int32_t memo) { return static_cast<double>(memo / kScoreScale); }

bool FlagSet(const SearchState& search, int32_t p, int bit) { return (search.cacheFlags[p] & (1 << bit)) != 0; }
void SetFlag(SearchState& search, int32_t p, int bit) { search.cacheFlags[p] |= (1 << bit); }

}  // namespace

// Adds to `hist` without clearing it, so votes pile up with whatever is already there. The return
// value is the energy of set k alone.
int64_t InspectionEngine::CastRingVotes(int32_t x, int32_t y, int32_t k, VoteHistogram& hist) {
    const int32_t shift = WindowShift(sizeClass_);
    for (int32_t e = SetBegin(RingSetEnd, k); e < RingSetEnd[k]; ++e) {
        // Ring points are stored relative to the window's corner, and the size class's shift
        // brings them to the raster pixel around (x, y).
        const int32_t px = x + RingPtX[e] - shift;
        const int32_t py = y + RingPtY[e] - shift;
        // A ring pixel off the raster votes nothing, as one without gradient does.
        if (!InsideRaster(px, py)) continue;
        const int32_t gx = rasters_->gradientX(px, py);
        const int32_t gy = rasters_->gradientY(px, py);
        if (!InsideGradientLimits(gx, gy)) continue;  // never from the gradient step; guards the tables
        int32_t m = AngleOf(gx, gy) - RingPtAng[e];
        // Wraps the difference into 0..FullTurn-1 so that DirectionBin gets a non-negative angle.
        if (m < 0) m += FullTurn;
        hist[DirectionBin(m)][RingPtR[e]] += DistOf(gx, gy);
    }
    return SetEnergy(hist, k);
}

RingSimilarity InspectionEngine::EvaluateProgressive(int32_t x, int32_t y,
                                                                    RingStage stage) const {
    const InspectionSlot& slot = *slots_.entries[currentSlot_];
    // descriptorEnergy holds five sets per stage, so stage d and set k select entry 5 * d + k.
    const int d = stage == RingStage::First ? 0 : 1;
    double energy = 0;
    int64_t dot = 0;
    RingSimilarity result;
    // Energy and dot accumulate over sets 0..k. Example: with sizeClass_ 2, a similarity below
    // thresholds[0] at set 1 returns lastSet 1, and set 2 is never summed.
    for (int k = 0; k <= sizeClass_; ++k) {
        const RingSetSums& sums = ringSums_.Ensure(x, y, k);
        energy = AddEnergy(energy, sums.energy);
        dot += sums.dot[d];
        result.w = Similarity(dot, energy, slot.descriptorEnergy[5 * d + k]);
        result.lastSet = k;
        if (k == 0 && result.w < currentRecord_->thresholds[1]) {
            result.belowAtSetZero = true;
            break;
        }
        if (k > 0 && result.w < currentRecord_->thresholds[0]) break;
    }
    return result;
}

// Batch form of EvaluateProgressive. The running totals for each position are kept in
// runningEnergy_ and runningDot_ between sets, so a call with firstSet > 0 depends on an earlier
// call having left the totals for firstSet - 1 at those positions.
void InspectionEngine::EvaluateProgressiveAll(const std::vector<int32_t>& positions, RingStage stage,
                                              RingSimilarity* outcomes, int32_t firstSet, int32_t lastSet,
                                              bool commit) {
    const InspectionSlot& slot = *slots_.entries[currentSlot_];
    const int d = stage == RingStage::First ? 0 : 1;
    const double inner = currentRecord_->thresholds[1];
    const double accept = currentRecord_->thresholds[0];
    const int32_t threads = Threads();
    // Sized once and indexed by position index, not by list slot.
    if (runningEnergy_.empty()) {
        runningEnergy_.resize(kPositionCount);
        runningDot_.resize(kPositionCount);
    }
    comparing_ = positions;
    for (int k = firstSet; k <= lastSet && !comparing_.empty(); ++k) {
        goesOn_.resize(comparing_.size());
        // Below the threshold that stops it and the one that accepts it, a similarity is only
        // ever compared with them.
        const double ignoredBelow = k == 0 ? std::min(inner, accept) : accept;
        // Each row's outcomes are taken right after its sums, on the same thread.
        ringSums_.EnsureAll(comparing_, k, threads, [&](int32_t first, int32_t end) {
            for (int32_t i = first; i < end; ++i) {
                const int32_t p = comparing_[i];
                const RingSetSums& sums = ringSums_.Cached(p, k);
                // At set 0 any stale totals are ignored, so a fresh pass needs no clearing.
                const double energy = AddEnergy(k == 0 ? 0 : runningEnergy_[p], sums.energy);
                const int64_t dot = (k == 0 ? 0 : runningDot_[p]) + sums.dot[d];
                RingSimilarity& outcome = outcomes[p];
                outcome.w = SimilarityUnlessClearlyBelow(dot, energy, slot.descriptorEnergy[5 * d + k], ignoredBelow);
                outcome.lastSet = k;
                outcome.belowAtSetZero = k == 0 && outcome.w < inner;
                // Reaching set sizeClass_ ends a position too, as it is the last set.
                const bool stops = outcome.belowAtSetZero || (k > 0 && outcome.w < accept) || k == sizeClass_;
                runningEnergy_[p] = energy;
                runningDot_[p] = dot;
                goesOn_[i] = !stops;
                if (commit) CommitSetCaches(p, k, sums, stage);
            }
        });
        // Survivors are compacted in place and keep their order, so goesOn_ must line up with
        // comparing_ before this runs.
        if (k == lastSet) break;  // no set follows: which positions would go on does not matter
        size_t kept = 0;
        for (size_t i = 0; i < comparing_.size(); ++i)
            if (goesOn_[i]) comparing_[kept++] = comparing_[i];
        comparing_.resize(kept);
    }
}

// Each set's cumulative energy is written only once, and it builds on energyCache[k - 1], so set k
// - 1 must have been committed first.
void InspectionEngine::CommitSetCaches(int32_t p, int k, const RingSetSums& sums, RingStage stage) {
    if (!FlagSet(*search_, p, k)) {
        search_->energyCache[k][p] = AddEnergy(k == 0 ? 0 : search_->energyCache[k - 1][p], sums.energy);
        SetFlag(*search_, p, k);
    }
    // Dot caches hold only the second stage's template products, dot[1].
    if (stage == RingStage::Second && !FlagSet(*search_, p, kDotBitBase + k)) {
        search_->dotCache[k][p] = (k == 0 ? 0 : search_->dotCache[k - 1][p]) + sums.dot[1];
        SetFlag(*search_, p, kDotBitBase + k);
    }
}

void InspectionEngine::CommitCaches(int32_t x, int32_t y, int32_t lastSet, RingStage stage) {
    for (int k = 0; k <= lastSet; ++k) CommitSetCaches(PositionIndex(x, y), k, ringSums_.Ensure(x, y, k), stage);
}

RingSimilarity InspectionEngine::ProgressiveSimilarity(int32_t x, int32_t y, RingStage stage) {
    const RingSimilarity result = EvaluateProgressive(x, y, stage);
    CommitCaches(x, y, result.lastSet, stage);
    return result;
}

RingSimilarity InspectionEngine::SecondStageAt(int32_t qx, int32_t qy) {
    const int32_t p = PositionIndex(qx, qy);
    // A nonzero annulusFirstVisit means the outcome was already stored together with its caches.
    if (!search_->annulusFirstVisit[p]) return ProgressiveSimilarity(qx, qy, RingStage::Second);
    return search_->secondStageOutcome[p];  // its caches were recorded with it
}

int32_t InspectionEngine::MemoAfterFirstVisit(double w) const {
    const int32_t score = ScoreOf(w);
    // A memo of 0 marks a window not yet evaluated, so an accepted score that comes out 0 is
    // stored as rejected instead, so that it does not read as unvisited.
    return w >= currentRecord_->thresholds[0] && score != 0 ? score : kMemoRejected;
}

void InspectionEngine::TakeIfBetter(double w, Point q, int32_t f, int32_t c, double& best) {
    // The comparison is strict, so on a tie the window seen first keeps candidate column c.
    if (!(w >= currentRecord_->thresholds[0] && w > best)) return;
    best = w;
    search_->candidates[3][c] = q.X;
    search_->candidates[4][c] = q.Y;
    search_->candidates[5][c] = ScoreOf(w);
    search_->candidates[6][c] = AnnPtAng[currentRecord_->squareArrangement][f];
}

double InspectionEngine::MatchAnnulus(int32_t a, int32_t b, int32_t c) {
    double result = 0;
    ForEachAnnulusWindow(currentRecord_->searchArea, sizeClass_, a, b, [&](int32_t f, Point q) {
        // The memo lets a later annulus that reaches the same window reuse its score or skip it
        // without working out the similarity again.
        int32_t& memo = rasters_->matchMemo(q.X, q.Y);
        if (memo == kMemoRejected) return;
        const double w = memo != 0 ? MemoScore(memo) : SecondStageAt(q.X, q.Y).w;
        TakeIfBetter(w, q, f, c, result);
        if (memo == 0) memo = MemoAfterFirstVisit(w);
    });
    return result;
}

double InspectionEngine::MatchAnnulusInListOrder(int32_t a, int32_t b, int32_t c, int32_t listIndex) {
    double result = 0;
    ForEachAnnulusWindow(currentRecord_->searchArea, sizeClass_, a, b, [&](int32_t f, Point q) {
        const int32_t p = PositionIndex(q.X, q.Y);
        // The first visit finds the memo empty and takes the similarity itself.
        if (search_->annulusFirstVisit[p] == FirstVisitMark(listIndex)) {
            TakeIfBetter(search_->secondStageOutcome[p].w, q, f, c, result);
            return;
        }
        const int32_t memo = rasters_->matchMemo(q.X, q.Y);
        // An empty memo scores 0, which never beats the starting best of 0.
        if (memo != kMemoRejected) TakeIfBetter(MemoScore(memo), q, f, c, result);
    });
    return result;
}

}  // namespace kensa
