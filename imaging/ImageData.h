#pragma once
// Inspection records, the slot table and the engine's fixed work buffers.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "bitmap/Bitmap24.h"
#include "bitmap/Geometry.h"

namespace kensa {

// ---- Rectangles and records -------------------------------------------------------------

// Inclusive rectangle; W and H always equal X2 - X1 + 1 and Y2 - Y1 + 1. All zero: "not set".
struct TBoundRect {
    int32_t X1 = 0;
    int32_t Y1 = 0;
    int32_t X2 = 0;
    int32_t Y2 = 0;
    int32_t W = 0;
    int32_t H = 0;

    static TBoundRect FromCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        return {x1, y1, x2, y2, x2 - x1 + 1, y2 - y1 + 1};
    }
    bool operator==(const TBoundRect&) const = default;
};

constexpr int kIntDtCount = 18;

// Settings and results of one slot. A value type: callers copy it out, edit, copy it back.
struct TImageData {
    int32_t Mode = 0;
    TBoundRect rctSize;
    TBoundRect rctSearch;
    TBoundRect rctProc;
    TBoundRect rctResave;
    std::array<double, 4> Compare{};
    int32_t Gray = 0;
    int32_t Soft = 0;
    int32_t Emboth = 0;
    int32_t Process = 0;
    int32_t Revision = 0;
    int32_t Noise = 0;
    std::string FileName;    // UTF-8
    std::string strBarCode;  // UTF-8; the barcode read packs the low 8 bits of each byte
    int32_t Tray = 0;
    int32_t Ppar = 0;
    int32_t Jude = 0;
    int32_t No = 0;
    int32_t tmCus = 0;
    int32_t tmNo = 0;
    std::array<int32_t, kIntDtCount> intDt{};
};
using pImageData = TImageData*;

constexpr int kWorkWidth = 320;
constexpr int kWorkHeight = 240;
constexpr int kPositionCount = 76801;  // p = y * 320 + x, plus one spare entry
constexpr int kDirectionBins = 36;
constexpr int kRadiusColumns = 51;

constexpr int kProcessBarcode = 10;

// Votes of one window: [direction bin][ring radius].
using VoteHistogram = int32_t[kDirectionBins][kRadiusColumns];

// One slot: the registered template beside the slot's record.
class TImgPrcData {
public:
    TImgPrcData() = default;
    virtual ~TImgPrcData() = default;

    std::array<double, 10> tmSum{};
    std::array<int32_t, kPositionCount> tmSrc{};
    int32_t tmHst[2][kDirectionBins][kRadiusColumns]{};
    double tmST1 = 0;
    double tmST2 = 0;
    int32_t tmSrcC = 0;
    TImageData rcdIdat;
};

// ---- Slot table and current slot ---------------------------------------------------------

constexpr int kMaxSlots = 6;

extern std::array<std::unique_ptr<TImgPrcData>, kMaxSlots> PrcData;
extern int32_t PrcDataCount;
extern std::array<TBoundRect, kMaxSlots> RefRects;
extern int32_t CurNum;
extern pImageData pCurIdat;
extern int32_t SizeClass;

// Replaces the slot objects 0..PrcDataCount-1 by fresh ones whose records are all zero except
// No (the slot's index), and clears the working slot's RefRects entry.
void ResetSlots();

// The working slot: the last slot in use. Null while no slots exist.
TImgPrcData* WorkingSlot();

// ---- Picture state shared by the window, the command line and the engine ---------------

extern Bitmap24 bmpSource;       // the loaded picture at its own size
extern Bitmap24 bmpWork;         // the engine's 320 x 240 input picture
extern TBoundRect rctView;       // reference window in view (320 x 240) coordinates
extern double ScaleX;            // view pixels per picture pixel
extern double ScaleY;
extern int32_t SrcWidth;         // size of the first picture since start-up or reset
extern int32_t SrcHeight;
extern std::string RegFileName;  // file the engine reads again at registration

// ---- Work buffers -------------------------------------------------------------------------

// 321 x 241 raster of 32-bit integers, stored column by column: [x, y] is element x * 241 + y.
struct TImgAry {
    static constexpr int kColumns = 321;
    static constexpr int kRows = 241;
    int32_t v[kColumns * kRows];

    int32_t& operator()(int x, int y) { return v[x * kRows + y]; }
    int32_t operator()(int x, int y) const { return v[x * kRows + y]; }
};
static_assert(sizeof(TImgAry) == 309444);
using pImgAry = TImgAry*;

extern TImgAry imgSmooth;
extern TImgAry imgGradX;
extern TImgAry imgGradY;
extern TImgAry imgGray;
extern TImgAry imgSkip;
extern TImgAry imgMatch;

constexpr int kRingSets = 5;

extern int32_t CandTbl[8][kPositionCount];
extern double EnergyCache[kRingSets][kPositionCount];
extern int64_t DotCache[kRingSets][kPositionCount];

constexpr int kTopListSize = 90;
constexpr int kBestListSize = 10;
extern int32_t TopScore[kTopListSize + 1];
extern int32_t TopCand[kTopListSize + 1];
extern int32_t BestScore[kBestListSize + 1];
extern int32_t BestCand[kBestListSize + 1];

// Bit s: EnergyCache[s][p] valid; bit 8 + s: DotCache[s][p] valid.
extern int32_t CacheFlags[kPositionCount];

// ---- What the search keeps beside those caches ----------------------------------------------
// The similarity needs only three numbers from the votes of one ring set at one position: the
// set's own energy and its dot products with the two template squares. They are worked out
// once from a small histogram of that set alone and kept here, so no position keeps a
// histogram. Valid for this inspection where bit k of SetSumsReady[p] is set.
struct RingSetSums {
    int64_t energy;
    int64_t dot[2];  // with template square 0 and 1
};
extern RingSetSums SetSums[kPositionCount][kRingSets];
extern uint8_t SetSumsReady[kPositionCount];

// The progressive similarity of a position with one template square: the last similarity
// computed, whether it stopped at ring set 0 below the inner threshold, and the last ring set
// it compared. Worked out on all threads ahead of the walks that consume them: the first
// stage's for every position of the scan, the second stage's where SecondStageReady[p] is set.
struct RingSimilarity {
    double w = 0;
    bool belowAtSetZero = false;
    int32_t lastSet = 0;
};
extern RingSimilarity FirstStageOutcome[kPositionCount];
extern RingSimilarity SecondStageOutcome[kPositionCount];
extern uint8_t SecondStageReady[kPositionCount];

// Every pixel's gradient as a ring point reads it: direction in angle units in the low
// kPolarDirectionBits bits, rounded length above them; row by row, p = y * 320 + x.
constexpr int kPolarDirectionBits = 20;
constexpr uint32_t kPolarDirectionMask = (1u << kPolarDirectionBits) - 1;
extern uint32_t GradientPolar[kWorkWidth * kWorkHeight];

inline int32_t PositionIndex(int x, int y) { return y * kWorkWidth + x; }

}  // namespace kensa
