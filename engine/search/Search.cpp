// The inspection: placing the reference window, the two search stages over the ring
// descriptors, verification by correlation and the judgement.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include <kensa/Errors.h>
#include "engine/InspectionEngine.h"
#include "engine/search/LinkGeometry.h"
#include "support/Parallel.h"
#include "engine/tables/PolarTables.h"
#include "engine/search/RingSums.h"
#include "engine/search/SearchGeometry.h"
#include "engine/preprocess/WorkBitmap.h"

namespace kensa {

namespace {

constexpr int32_t kSkipMark = 1;
constexpr int kCandFields = 8;
constexpr int32_t kMemosPerChunk = 1024;
constexpr int32_t kFirstVisitRowsPerBand = 16;

bool IsArrangement(int32_t squareArrangement) { return squareArrangement == 0 || squareArrangement == 1; }

void RequireSearchInsideRaster(const BoundRect& r) {
    if (r.X1 < 0 || r.Y1 < 0 || r.X2 >= kWorkWidth || r.Y2 >= kWorkHeight)
        throw Error("inspection: the search rectangle (" + std::to_string(r.X1) + ", " +
                         std::to_string(r.Y1) + ")-(" + std::to_string(r.X2) + ", " +
                         std::to_string(r.Y2) + ") does not lie inside the 320 x 240 working raster");
}

}  // namespace

// Rejected at ring set 0 by the first stage; the row above the raster holds no marks.
bool InspectionEngine::RejectedAt(int32_t x, int32_t y) const {
    return y >= 0 && rasters_->skipMarks(x, y) == kSkipMark;
}

double InspectionEngine::RotationOf(int32_t column) const {
    return static_cast<double>(search_->candidates[6][column] / kAngleUnitsPerRadian);
}

void RankedList::Insert(int32_t score, int32_t cand) {
    int32_t slot = minSlot_;
    if (count_ < capacity_) slot = count_++;
    scores_[slot] = score;
    cands_[slot] = cand;
    if (count_ < capacity_) return;
    minScore_ = score;
    minSlot_ = slot;
    for (int32_t j = 0; j < capacity_; ++j) {
        if (scores_[j] < minScore_) {
            minScore_ = scores_[j];
            minSlot_ = j;
        }
    }
}

void InspectionEngine::PlaceReferenceWindow(int32_t slot) {
    SlotRecord& R = *currentRecord_;
    R.referenceWindow = slots_.savedReferenceWindows[slot];
    if (R.number == 0 || R.linkedSlot == 0) return;
    const int32_t r = slots_.IndexOfNumber(R.linkedSlot);
    if (r < 0) {
        R.linkedSlot = 0;
        return;
    }
    if (R.linkedSlot < 0) return;

    const SlotRecord& linked = slots_.entries[r]->record;
    const Point predicted = PredictedCentre(linked, FrameCentreInPicture(slots_.savedReferenceWindows[r], linked.inspectionFrame),
                                             FrameCentreInPicture(slots_.savedReferenceWindows[slot], R.inspectionFrame),
                                             LinkTurnOf(linked));
    CentreWindowOn(R.referenceWindow, predicted, picture_.sourceWidth, picture_.sourceHeight);
}

void InspectionEngine::FillWorkPicture() {
    if (currentRecord_->number == 0) DrawOverviewPicture(picture_, kWhite);
    else CopyReferenceWindow(picture_, currentRecord_->referenceWindow);
}

int32_t InspectionEngine::Threads() const { return ResolveThreadCount(threadCount_); }

void InspectionEngine::PrepareSearch() {
    ringSums_.Forget();
    std::memset(search_->annulusFirstVisit, 0, sizeof search_->annulusFirstVisit);
    ringSums_.Prepare(sizeClass_, *slots_.entries[currentSlot_]);
    ringSums_.BuildGradientPolar(rasters_->gradientX, rasters_->gradientY, Threads());
}

// Ring set 0 of every position of the scan is evaluated first, on all threads: which positions
// the walk skips depends on the outcome of their neighbours there. The walk then takes the
// outcomes in the scan order, and only the positions it takes that pass set 0 go on to the
// deeper sets, again on all threads; then the list of candidates is made in the walk's order.
void InspectionEngine::RunFirstStage() {
    const SlotRecord& R = *currentRecord_;
    const int32_t T = TmpSize[sizeClass_];
    const int32_t firstRow = R.searchArea.Y1;
    const int32_t lastRow = R.searchArea.Y2 - T;
    const int32_t endX = R.searchArea.X2 - T;  // exclusive
    candidateCount_ = 0;
    PrepareSearch();

    scanPositions_.clear();
    for (int32_t y = firstRow; y <= lastRow; ++y)
        for (int32_t x = R.searchArea.X1 + y % 2; x < endX; ++x) scanPositions_.push_back(PositionIndex(x, y));
    RingSimilarity* outcomes = search_->firstStageOutcome;
    EvaluateProgressiveAll(scanPositions_, RingStage::First, outcomes, 0, 0, false);

    // The walk records the set-0 caches of the positions it takes; the deeper sets are recorded
    // as they are evaluated.
    passedSetZero_.clear();
    for (int32_t y = firstRow; y <= lastRow; ++y) {
        LetMessagesThrough();
        int32_t x = R.searchArea.X1 + y % 2;  // odd rows start one column later
        while (x < endX) {
            const int32_t p = PositionIndex(x, y);
            CommitSetCaches(p, 0, ringSums_.Cached(p, 0), RingStage::First);
            if (outcomes[p].belowAtSetZero) rasters_->skipMarks(x, y) = kSkipMark;
            else passedSetZero_.push_back(p);
            ++x;
            if (RejectedAt(x, y - 1) && RejectedAt(x - 1, y)) ++x;
        }
    }
    EvaluateProgressiveAll(passedSetZero_, RingStage::First, outcomes, 1, sizeClass_, true);

    // Only the positions that passed set 0 can be candidates, in the order the walk took them.
    RankedList top(search_->topScores, search_->topCandidates, kTopListSize);
    for (const int32_t p : passedSetZero_) {
        const RingSimilarity& sim = outcomes[p];
        if (sim.w < R.thresholds[0]) continue;
        const int32_t sc = ScoreOf(sim.w);
        if (!top.Admits(sc)) continue;
        top.Insert(sc, candidateCount_ + 1);
        search_->candidates[0][candidateCount_] = p % kWorkWidth;
        search_->candidates[1][candidateCount_] = p / kWorkWidth;
        search_->candidates[2][candidateCount_] = sc;
        for (int f = 3; f < kCandFields; ++f) search_->candidates[f][candidateCount_] = 0;
        ++candidateCount_;
    }
    topCount_ = top.Count();
}

void InspectionEngine::EvaluateAnnulusPositions() {
    const SlotRecord& R = *currentRecord_;
    const int32_t s = sizeClass_;
    const int32_t h = TmpHalf[s];
    const int32_t firstRow = R.searchArea.Y1;
    const int32_t endRow = R.searchArea.Y2 - TmpSize[s] + 1;
    const int32_t bands = std::max(0, (endRow - firstRow + kFirstVisitRowsPerBand - 1) / kFirstVisitRowsPerBand);
    bandPositions_.resize(static_cast<size_t>(bands));
    // Room for a whole band, so that gathering on the threads never allocates.
    for (std::vector<int32_t>& marked : bandPositions_) marked.reserve(kFirstVisitRowsPerBand * kWorkWidth);
    // Each position met with an empty memo is marked with the first candidate, in list order,
    // to meet it. The rows are shared out in bands: every band goes through the whole list for
    // its own rows, then gathers its marked positions.
    ParallelFor(bands, Threads(), 1, [&](int32_t band) {
        const int32_t bandFirst = firstRow + band * kFirstVisitRowsPerBand;
        const int32_t bandEnd = std::min(endRow, bandFirst + kFirstVisitRowsPerBand);
        for (int32_t j = 0; j < topCount_; ++j) {
            const int32_t n = search_->topCandidates[j];
            if (n <= 0) continue;
            const int32_t a = search_->candidates[0][n - 1] + h;
            const int32_t b = search_->candidates[1][n - 1] + h;
            ForEachAnnulusWindowInRows(R.searchArea, s, a, b, bandFirst, bandEnd, [&](int32_t, Point q) {
                if (rasters_->matchMemo(q.X, q.Y) != 0) return;
                uint8_t& mark = search_->annulusFirstVisit[PositionIndex(q.X, q.Y)];
                if (mark == 0) mark = FirstVisitMark(j);
            });
        }
        std::vector<int32_t>& marked = bandPositions_[band];
        marked.clear();
        for (int32_t p = PositionIndex(0, bandFirst); p < PositionIndex(0, bandEnd); ++p)
            if (search_->annulusFirstVisit[p]) marked.push_back(p);
    });
    annulusPositions_.clear();
    for (const std::vector<int32_t>& marked : bandPositions_)
        annulusPositions_.insert(annulusPositions_.end(), marked.begin(), marked.end());
    RingSimilarity* outcomes = search_->secondStageOutcome;
    // The walk over the annuli meets each of these positions, and would record its caches, the
    // first time it has no outcome yet.
    EvaluateProgressiveAll(annulusPositions_, RingStage::Second, outcomes, 0, sizeClass_, true);
}

void InspectionEngine::RunSecondStage() {
    const SlotRecord& R = *currentRecord_;
    const int32_t h = TmpHalf[sizeClass_];
    EvaluateAnnulusPositions();
    // The memo as the walk over the annuli leaves it: each position met with an empty memo
    // holds what its first visit wrote. The candidates then find in it what they would find
    // in the walk, and are matched on all threads.
    ParallelFor(static_cast<int32_t>(annulusPositions_.size()), Threads(), kMemosPerChunk, [&](int32_t i) {
        const int32_t p = annulusPositions_[i];
        rasters_->matchMemo(p % kWorkWidth, p / kWorkWidth) = MemoAfterFirstVisit(search_->secondStageOutcome[p].w);
    });
    std::array<double, kTopListSize> annulusBest{};
    ParallelFor(topCount_, Threads(), 1, [&](int32_t j) {
        const int32_t n = search_->topCandidates[j];
        if (n <= 0) return;
        const int32_t c = n - 1;
        annulusBest[j] = MatchAnnulusInListOrder(search_->candidates[0][c] + h, search_->candidates[1][c] + h, c, j);
    });
    RankedList best(search_->bestScores, search_->bestCandidates, kBestListSize);
    for (int32_t j = 0; j < topCount_; ++j) {
        const int32_t n = search_->topCandidates[j];
        if (n <= 0) continue;
        const int32_t c = n - 1;
        if (annulusBest[j] < R.thresholds[0]) continue;
        const int32_t sc = search_->candidates[2][c] + search_->candidates[5][c];
        if (best.Admits(sc)) best.Insert(sc, n);
    }
    bestCount_ = best.Count();
}

// The correlations of the listed candidates are independent of one another and worked out on
// all threads; the winner is then chosen in list order.
bool InspectionEngine::VerifyCandidates() {
    const SlotRecord& R = *currentRecord_;
    const int32_t h = TmpHalf[sizeClass_];
    std::array<Point, kBestListSize> centres;
    std::array<BoundRect, kBestListSize> rects;
    std::array<double, kBestListSize> correlations{};
    // Candidates with the same centre and turn have the same correlation: it is worked out for
    // the first of them only.
    std::array<int32_t, kBestListSize> sameAs{};
    std::array<int32_t, kBestListSize> distinct{};
    int32_t distinctCount = 0;
    for (int32_t j = 0; j < bestCount_; ++j) {
        centres[j] = VerificationCentre(CandidatePairOf(*search_, search_->bestCandidates[j] - 1, h));
        rects[j] = VerificationRect(centres[j], R.inspectionFrame.W, R.inspectionFrame.H);
        const int32_t turn = search_->candidates[6][search_->bestCandidates[j] - 1];
        sameAs[j] = j;
        for (int32_t i = 0; i < j && sameAs[j] == j; ++i)
            if (sameAs[i] == i && centres[i] == centres[j] && search_->candidates[6][search_->bestCandidates[i] - 1] == turn)
                sameAs[j] = i;
        if (sameAs[j] == j) distinct[distinctCount++] = j;
    }
    ParallelFor(distinctCount, Threads(), 1, [&](int32_t i) {
        const int32_t j = distinct[i];
        const BoundRect& rect = rects[j];
        correlations[j] = Correlation(rect.X1, rect.Y1, rect.X2, rect.Y2, centres[j].X, centres[j].Y,
                                         RotationOf(search_->bestCandidates[j] - 1));
    });
    for (int32_t j = 0; j < bestCount_; ++j) correlations[j] = correlations[sameAs[j]];

    int32_t best = 0;
    int32_t bestSum = 0;
    int32_t found = 0;
    winnerColumn_ = 0;
    for (int32_t j = 0; j < bestCount_; ++j) {
        const int32_t c = search_->bestCandidates[j] - 1;
        const double v = correlations[j];
        if (v < R.thresholds[2]) continue;
        const int32_t vs = ScoreOf(v);
        search_->candidates[7][c] = vs;
        // Equal correlations: the larger sum of all three scores; on a full tie the later slot.
        if (vs > best || (vs == best && search_->bestScores[j] + vs >= bestSum)) {
            best = vs;
            bestSum = search_->bestScores[j] + vs;
            winnerColumn_ = c;
            ++found;
        }
    }
    return found > 0;
}

int32_t InspectionEngine::Inspect(int32_t slot) {
    if (!SelectSlot(slot)) return kNoSlot;
    SlotRecord& R = *currentRecord_;
    // Without a size class and an arrangement there are no tables to search with.
    if (!IsSizeClass(sizeClass_) || !IsArrangement(R.squareArrangement)) return kNoSlot;
    RequireSearchInsideRaster(R.searchArea);

    PlaceReferenceWindow(slot);
    FillWorkPicture();
    Preprocess(R);

    R.verdict = kNotFound;
    RunFirstStage();
    RunSecondStage();
    if (bestCount_ == 0 || !VerifyCandidates()) return R.verdict;

    for (int f = 0; f < kCandFields; ++f) R.results[f] = search_->candidates[f][winnerColumn_];
    const Point centre = OutlineCentre(CandidatePairOf(*search_, winnerColumn_, TmpHalf[sizeClass_]));
    const auto corners = OutlineCorners(centre, R.inspectionFrame.W, R.inspectionFrame.H, RotationOf(winnerColumn_));
    for (int i = 0; i < 4; ++i) {
        R.results[8 + 2 * i] = corners[i].X;
        R.results[9 + 2 * i] = corners[i].Y;
    }
    R.results[16] = R.referenceWindow.X1 + centre.X;
    R.results[17] = R.referenceWindow.Y1 + centre.Y;
    R.verdict = kFound;
    return R.verdict;
}

}  // namespace kensa
