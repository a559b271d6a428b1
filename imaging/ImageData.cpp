#include "imaging/ImageData.h"

namespace kensa {

std::array<std::unique_ptr<TImgPrcData>, kMaxSlots> PrcData;
int32_t PrcDataCount = 0;
std::array<TBoundRect, kMaxSlots> RefRects{};
int32_t CurNum = 0;
pImageData pCurIdat = nullptr;
int32_t SizeClass = 0;

Bitmap24 bmpSource;
Bitmap24 bmpWork;
TBoundRect rctView;
double ScaleX = 0;
double ScaleY = 0;
int32_t SrcWidth = 0;
int32_t SrcHeight = 0;
std::string RegFileName;

// Static storage: zero at process start, never allocated or freed while the program runs.
TImgAry imgSmooth;
TImgAry imgGradX;
TImgAry imgGradY;
TImgAry imgGray;
TImgAry imgSkip;
TImgAry imgMatch;

int32_t CandTbl[8][kPositionCount];
double EnergyCache[kRingSets][kPositionCount];
int64_t DotCache[kRingSets][kPositionCount];

int32_t TopScore[kTopListSize + 1];
int32_t TopCand[kTopListSize + 1];
int32_t BestScore[kBestListSize + 1];
int32_t BestCand[kBestListSize + 1];
int32_t CacheFlags[kPositionCount];

// Pages of these are touched only where a search reaches.
RingSetSums SetSums[kPositionCount][kRingSets];
uint8_t SetSumsReady[kPositionCount];
RingSimilarity FirstStageOutcome[kPositionCount];
RingSimilarity SecondStageOutcome[kPositionCount];
uint8_t SecondStageReady[kPositionCount];
uint32_t GradientPolar[kWorkWidth * kWorkHeight];

void ResetSlots() {
    for (int32_t i = 0; i < PrcDataCount && i < kMaxSlots; ++i) {
        TImageData record;
        record.No = i;
        auto slot = std::make_unique<TImgPrcData>();
        slot->rcdIdat = record;
        PrcData[i] = std::move(slot);  // releases the slot object it replaces
    }
    if (PrcDataCount >= 1 && PrcDataCount <= kMaxSlots) RefRects[PrcDataCount - 1] = TBoundRect{};
    // The engine's current-slot pointer must never outlive the record it names.
    if (CurNum >= 0 && CurNum < PrcDataCount && PrcData[CurNum]) pCurIdat = &PrcData[CurNum]->rcdIdat;
    else pCurIdat = nullptr;
}

TImgPrcData* WorkingSlot() {
    if (PrcDataCount < 1 || PrcDataCount > kMaxSlots) return nullptr;
    return PrcData[PrcDataCount - 1].get();
}

}  // namespace kensa
