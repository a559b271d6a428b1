// The inspection: placing the reference window, the two search stages over the ring
// descriptors, verification by correlation and the judgement.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "bitmap/Errors.h"
#include "imaging/ImageProcess.h"
#include "imaging/LinkGeometry.h"
#include "imaging/Parallel.h"
#include "imaging/PolarTables.h"
#include "imaging/RingSums.h"
#include "imaging/SearchGeometry.h"
#include "imaging/WorkBitmap.h"

namespace kensa {

namespace {

constexpr int32_t kJudgeFound = 1;
constexpr int32_t kJudgeNotFound = 2;
constexpr int32_t kSkipMark = 1;
// In CandTbl, field 0 holds x, 1 holds y, 2 the first-stage score, 5 is added to the score by the
// second stage, 6 is the angle read by RotationOf and 7 is the correlation score.
constexpr int kCandFields = 8;

bool IsArrangement(int32_t tmCus) { return tmCus == 0 || tmCus == 1; }

void RequireSearchInsideRaster(const TBoundRect& r) {
    // X2 and Y2 are inclusive, so they must stay below the raster's width and height.
    if (r.X1 < 0 || r.Y1 < 0 || r.X2 >= kWorkWidth || r.Y2 >= kWorkHeight)
        throw KensaError("inspection: the search rectangle (" + std::to_string(r.X1) + ", " +
                         std::to_string(r.Y1) + ")-(" + std::to_string(r.X2) + ", " +
                         std::to_string(r.Y2) + ") does not lie inside the 320 x 240 working raster");
}

// Rejected at ring set 0 by the first stage; the row above the raster holds no marks.
bool RejectedAt(int32_t x, int32_t y) { return y >= 0 && imgSkip(x, y) == kSkipMark; }

int32_t FindSlotNumbered(int32_t no) {
    // Null slot pointers are skipped, and -1 means that no loaded slot carries the number.
    for (int32_t r = 0; r < PrcDataCount && r < kMaxSlots; ++r)
        if (PrcData[r] && PrcData[r]->rcdIdat.No == no) return r;
    return -1;
}

double RotationOf(int32_t c) { return static_cast<double>(CandTbl[6][c] / kAngleUnitsPerRadian); }

}  // namespace

void TRankedList::Insert(int32_t score, int32_t cand) {
    // Free slots are filled first; once the list is full, the slot that holds the current minimum
    // is overwritten.
    int32_t slot = minSlot_;
    if (count_ < capacity_) slot = count_++;
    scores_[slot] = score;
    cands_[slot] = cand;
    // The minimum is only needed once the list is full, so it is not tracked while there is still
    // room.
    if (count_ < capacity_) return;
    minScore_ = score;
    minSlot_ = slot;
    // With capacity 3 and scores 5, 9 and 7, the minimum becomes 5 in slot 0; inserting 8 then
    // replaces slot 0, and the rescan finds 7 in slot 2; on equal minima, the slot just written
    // stays the minimum.
    for (int32_t j = 0; j < capacity_; ++j) {
        if (scores_[j] < minScore_) {
            minScore_ = scores_[j];
            minSlot_ = j;
        }
    }
}

void TImageProcess::prcPlaceReferenceWindow(int32_t intNum) {
    TImageData& R = *pCurIdat;
    R.rctSize = RefRects[intNum];
    // Slot 0 and unlinked slots keep the registered window; a Revision that names no loaded slot
    // is cleared, and a negative one keeps the link but leaves the window where it is.
    if (R.No == 0 || R.Revision == 0) return;
    const int32_t r = FindSlotNumbered(R.Revision);
    if (r < 0) {
        R.Revision = 0;
        return;
    }
    if (R.Revision < 0) return;

    const TImageData& linked = PrcData[r]->rcdIdat;
    const TPoint predicted = PredictedCentre(linked, FrameCentreInPicture(RefRects[r], linked.rctResave),
                                             FrameCentreInPicture(RefRects[intNum], R.rctResave),
                                             LinkTurnOf(linked));
    CentreWindowOn(R.rctSize, predicted, SrcWidth, SrcHeight);
}

void TImageProcess::prcFillWorkBitmap() {
    // Slot 0 searches the whole picture, reduced onto white; every other slot searches its
    // reference window copied pixel for pixel.
    if (pCurIdat->No == 0) DrawOverviewPicture(kWhite);
    else CopyReferenceWindow(pCurIdat->rctSize);
}

int32_t TImageProcess::Threads() const { return ResolveThreadCount(threadCount_); }

void TImageProcess::PrepareSearch() {
    // Clearing the ready flags keeps Ensure and the second stage from reusing sums of a previous
    // inspection.
    std::memset(SetSumsReady, 0, sizeof SetSumsReady);
    std::memset(SecondStageReady, 0, sizeof SecondStageReady);
    // The stencils depend on the size class and the slot, and the polar raster on the freshly
    // preprocessed gradients, so both are rebuilt before any position is evaluated.
    ringSums_.Prepare(SizeClass, *PrcData[CurNum]);
    BuildGradientPolar(Threads());
}

// Every position of the scan is evaluated first, on all threads: which positions the walk
// skips depends on the outcome of their neighbours, and those skipped are rarely more than
// a cheap rejection at ring set 0. The walk then takes the outcomes in the scan order.
void TImageProcess::prcFirstStage() {
    const TImageData& R = *pCurIdat;
    const int32_t T = TmpSize[SizeClass];
    const int32_t firstRow = R.rctSearch.Y1;
    // Windows are T pixels wide, so the last row is inclusive while endX excludes its column.
    const int32_t lastRow = R.rctSearch.Y2 - T;
    const int32_t endX = R.rctSearch.X2 - T;  // exclusive
    TRankedList top(TopScore, TopCand, kTopListSize);
    CandCount = 0;
    PrepareSearch();

    scanPositions_.clear();
    for (int32_t y = firstRow; y <= lastRow; ++y)
        for (int32_t x = R.rctSearch.X1 + y % 2; x < endX; ++x) scanPositions_.push_back(PositionIndex(x, y));
    EvaluateProgressiveAll(scanPositions_, TRingStage::First, FirstStageOutcome);

    auto takePosition = [&](int32_t x, int32_t y) {
        const TRingSimilarity& sim = FirstStageOutcome[PositionIndex(x, y)];
        CommitCaches(x, y, sim.lastSet, TRingStage::First);
        // The mark lets the walk skip neighbours that lie between two rejected positions.
        if (sim.belowAtSetZero) {
            imgSkip(x, y) = kSkipMark;
            return;
        }
        if (sim.w < R.Compare[0]) return;
        const int32_t sc = ScoreOf(sim.w);
        if (!top.Admits(sc)) return;
        // Candidate numbers are CandCount + 1, so a number of 0 or less in the ranked list means
        // that no candidate is there.
        top.Insert(sc, CandCount + 1);
        CandTbl[0][CandCount] = x;
        CandTbl[1][CandCount] = y;
        CandTbl[2][CandCount] = sc;
        for (int f = 3; f < kCandFields; ++f) CandTbl[f][CandCount] = 0;
        ++CandCount;
    };

    for (int32_t y = firstRow; y <= lastRow; ++y) {
        prcMessages();
        int32_t x = R.rctSearch.X1 + y % 2;  // odd rows start one column later
        while (x < endX) {
            takePosition(x, y);
            ++x;
            // After taking (10, 5), if (11, 4) above and (10, 5) itself were both rejected at set
            // 0, then (11, 5) is skipped and the walk goes on at (12, 5); for the first row, y - 1
            // may be -1.
            if (RejectedAt(x, y - 1) && RejectedAt(x - 1, y)) ++x;
        }
    }
    TopN = top.Count();
}

void TImageProcess::EvaluateAnnulusPositions() {
    const TImageData& R = *pCurIdat;
    const int32_t s = SizeClass;
    const int32_t h = TmpHalf[s];
    annulusPositions_.clear();
    for (int32_t j = 0; j < TopN; ++j) {
        const int32_t n = TopCand[j];
        if (n <= 0) continue;
        // Adding the half size turns the candidate's top-left into its centre, around which the
        // annulus windows are placed.
        const int32_t a = CandTbl[0][n - 1] + h;
        const int32_t b = CandTbl[1][n - 1] + h;
        for (int32_t f = SetBegin(AnnSetEnd, s); f < AnnSetEnd[s]; ++f) {
            const TPoint q = AnnulusWindow(a, b, f, s);
            if (!InsideSearch(R.rctSearch, s, q)) continue;
            const int32_t p = PositionIndex(q.X, q.Y);
            // Positions already queued by another candidate, or already set in imgMatch, are not
            // evaluated again.
            if (SecondStageReady[p] || imgMatch(q.X, q.Y) != 0) continue;
            SecondStageReady[p] = 1;  // its outcome is in place before anyone reads it
            annulusPositions_.push_back(p);
        }
    }
    // The queued positions are unique, and sorting puts them in raster order for the evaluation.
    std::sort(annulusPositions_.begin(), annulusPositions_.end());
    EvaluateProgressiveAll(annulusPositions_, TRingStage::Second, SecondStageOutcome);
}

void TImageProcess::prcSecondStage() {
    const TImageData& R = *pCurIdat;
    const int32_t h = TmpHalf[SizeClass];
    EvaluateAnnulusPositions();
    TRankedList best(BestScore, BestCand, kBestListSize);
    for (int32_t j = 0; j < TopN; ++j) {
        const int32_t n = TopCand[j];
        if (n <= 0) continue;
        const int32_t c = n - 1;
        const double w = fncRingMatch(CandTbl[0][c] + h, CandTbl[1][c] + h, c);
        if (w < R.Compare[0]) continue;
        // The ranking score is the first-stage score plus field 5, which was zero when the
        // candidate was recorded.
        const int32_t sc = CandTbl[2][c] + CandTbl[5][c];
        if (best.Admits(sc)) best.Insert(sc, n);
    }
    BestN = best.Count();
}

// The correlations of the listed candidates are independent of one another and worked out on
// all threads; the winner is then chosen in list order.
bool TImageProcess::prcVerify() {
    const TImageData& R = *pCurIdat;
    const int32_t h = TmpHalf[SizeClass];
    std::array<TPoint, kBestListSize> centres;
    std::array<TBoundRect, kBestListSize> rects;
    std::array<double, kBestListSize> correlations{};
    for (int32_t j = 0; j < BestN; ++j) {
        centres[j] = VerificationCentre(CandidatePair(BestCand[j] - 1, h));
        rects[j] = VerificationRect(centres[j], R.rctResave.W, R.rctResave.H);
    }
    // A chunk of one candidate per call, since each correlation writes only its own entry.
    ParallelFor(BestN, Threads(), 1, [&](int32_t j) {
        const TBoundRect& rect = rects[j];
        correlations[j] = fncCorrelation(rect.X1, rect.Y1, rect.X2, rect.Y2, centres[j].X, centres[j].Y,
                                         RotationOf(BestCand[j] - 1));
    });

    int32_t best = 0;
    int32_t bestSum = 0;
    // found counts how many times the choice changed, and the result is true if the choice changed
    // at least once.
    int32_t found = 0;
    BestC = 0;
    for (int32_t j = 0; j < BestN; ++j) {
        const int32_t c = BestCand[j] - 1;
        const double v = correlations[j];
        // Candidates below the correlation threshold Compare[2] neither get field 7 nor take part
        // in the choice.
        if (v < R.Compare[2]) continue;
        const int32_t vs = ScoreOf(v);
        CandTbl[7][c] = vs;
        // Equal correlations: the larger sum of all three scores; on a full tie the later slot.
        if (vs > best || (vs == best && BestScore[j] + vs >= bestSum)) {
            best = vs;
            bestSum = BestScore[j] + vs;
            BestC = c;
            ++found;
        }
    }
    return found > 0;
}

int32_t TImageProcess::ImagingProcessing(int32_t intNum) {
    // A slot that cannot be selected, or that has no size class or arrangement, returns 0 rather
    // than a verdict.
    if (!SelectSlot(intNum)) return 0;
    TImageData& R = *pCurIdat;
    // Without a size class and an arrangement there are no tables to search with.
    if (!IsSizeClass(SizeClass) || !IsArrangement(R.tmCus)) return 0;
    RequireSearchInsideRaster(R.rctSearch);

    prcPlaceReferenceWindow(intNum);
    prcFillWorkBitmap();
    prcPreprocess(R);

    // The verdict is set to not found before the search, so every early return below reports 2.
    R.Jude = kJudgeNotFound;
    prcFirstStage();
    prcSecondStage();
    if (BestN == 0 || !prcVerify()) return R.Jude;

    // intDt holds the eight candidate fields, then the x and y of four outline corners at 8..15,
    // then the centre at 16..17.
    for (int f = 0; f < kCandFields; ++f) R.intDt[f] = CandTbl[f][BestC];
    const TPoint centre = OutlineCentre(CandidatePair(BestC, TmpHalf[SizeClass]));
    const auto corners = OutlineCorners(centre, R.rctResave.W, R.rctResave.H, RotationOf(BestC));
    for (int i = 0; i < 4; ++i) {
        R.intDt[8 + 2 * i] = corners[i].X;
        R.intDt[9 + 2 * i] = corners[i].Y;
    }
    // Adding the reference window's top-left gives the centre's position in the source picture.
    R.intDt[16] = R.rctSize.X1 + centre.X;
    R.intDt[17] = R.rctSize.Y1 + centre.Y;
    R.Jude = kJudgeFound;
    return R.Jude;
}

}  // namespace kensa
