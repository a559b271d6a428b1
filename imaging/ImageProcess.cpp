#include "imaging/ImageProcess.h"

#include "barcode/BarCodeDecode39U.h"

namespace kensa {

TImageProcess::TImageProcess() {
    CurNum = 0;
    DataInit();
}

TImageProcess::~TImageProcess() = default;

namespace {

// Position by position, in the accumulator's own layout; the spare entry 76800 included.
void ClearPositionBuffers() {
    for (int p = 0; p < kPositionCount; ++p) {
        CacheFlags[p] = 0;
        for (int d = 0; d < kDirectionBins; ++d)
            for (int r = 0; r < kRadiusColumns; ++r) VoteAcc[p][d][r] = 0;
    }
}

// Row by row over the whole raster, column 320 and row 240 included.
void ClearScanMarks() {
    for (int y = 0; y < TImgAry::kRows; ++y) {
        for (int x = 0; x < TImgAry::kColumns; ++x) {
            imgSkip(x, y) = 0;
            imgMatch(x, y) = 0;
        }
    }
}

}  // namespace

void TImageProcess::DataInit() {
    ClearPositionBuffers();
    ClearScanMarks();
}

bool TImageProcess::SelectSlot(int32_t intNum) {
    if (intNum < 0 || intNum >= PrcDataCount || intNum >= kMaxSlots || !PrcData[intNum]) return false;
    CurNum = intNum;
    pCurIdat = &PrcData[intNum]->rcdIdat;
    SizeClass = pCurIdat->tmNo;
    return true;
}

void TImageProcess::prcMessages() {
    if (pump_) pump_();
}

}  // namespace kensa
