#pragma once
// The rasters and tables an inspection fills. They belong to one engine and are allocated with
// it; their pages are touched only where a search reaches.
#include <cstdint>

#include "engine/records/WorkGeometry.h"

namespace kensa {

// 321 x 241 raster of 32-bit integers, stored column by column: [x, y] is element x * 241 + y.
struct Raster {
    static constexpr int kColumns = 321;
    static constexpr int kRows = 241;
    int32_t v[kColumns * kRows];

    int32_t& operator()(int x, int y) { return v[x * kRows + y]; }
    int32_t operator()(int x, int y) const { return v[x * kRows + y]; }
};
static_assert(sizeof(Raster) == 309444);

// The pre-processing results and the search's per-pixel marks.
struct WorkRasters {
    Raster smoothed;   // gray levels after smoothing
    Raster gradientX;
    Raster gradientY;
    Raster gray;       // gray levels before smoothing
    Raster skipMarks;  // first stage: positions the skip rule passes over
    Raster matchMemo;  // second stage: best similarity seen at a position
};

// The sums of one ring set of one window position that the similarity needs: the set's own
// energy and its dot products with the two template squares.
struct RingSetSums {
    int64_t energy;
    int64_t dot[2];  // with template square 0 and 1
};

// The progressive similarity of a position with one template square: the last similarity
// computed, whether it stopped at ring set 0 below the inner threshold, and the last ring set
// it compared. A similarity that stops its position below both thresholds may be held as an
// estimate in double precision: that is below them as the similarity is.
struct RingSimilarity {
    double w = 0;
    bool belowAtSetZero = false;
    int32_t lastSet = 0;
};

constexpr int kCandidateRows = 8;
constexpr int kTopListSize = 90;
constexpr uint8_t FirstVisitMark(int32_t listIndex) { return static_cast<uint8_t>(listIndex + 1); }
static_assert(kTopListSize < 255, "a first visit's place in the list must fit its mark");
constexpr int kBestListSize = 10;

// The search's tables, indexed by position p = y * 320 + x.
struct SearchState {
    // Candidates, one column each: first window x, y, first similarity, second window x, y,
    // second similarity, rotation, correlation (the results' layout).
    int32_t candidates[kCandidateRows][kPositionCount];
    double energyCache[kRingSets][kPositionCount];
    int64_t dotCache[kRingSets][kPositionCount];
    // Bit s: energyCache[s][p] valid; bit 8 + s: dotCache[s][p] valid.
    int32_t cacheFlags[kPositionCount];

    // The best first-stage candidates and the best after the second stage, as score and
    // candidate column; one spare entry each for the insertion.
    int32_t topScores[kTopListSize + 1];
    int32_t topCandidates[kTopListSize + 1];
    int32_t bestScores[kBestListSize + 1];
    int32_t bestCandidates[kBestListSize + 1];

    // Worked out on all threads ahead of the walks that consume them: the first stage's for
    // every position of the scan, the second stage's where annulusFirstVisit[p] is set.
    RingSimilarity firstStageOutcome[kPositionCount];
    RingSimilarity secondStageOutcome[kPositionCount];
    // For a position the annuli meet while its memo is empty, FirstVisitMark of the place in the
    // first-stage list of the first candidate to meet it; 0 elsewhere.
    uint8_t annulusFirstVisit[kPositionCount];
};

}  // namespace kensa
