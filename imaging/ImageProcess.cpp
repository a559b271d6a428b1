#include "imaging/ImageProcess.h"

#include <cstring>

#include "barcode/BarCodeDecode39U.h"

namespace kensa {

TImageProcess::TImageProcess() {
    CurNum = 0;
    DataInit();
}

TImageProcess::~TImageProcess() = default;

void TImageProcess::DataInit() {
    // Position by position, as the accumulator is laid out; the spare entry 76800 included.
    for (int p = 0; p < kPositionCount; ++p) {
        CacheFlags[p] = 0;
        std::memset(VoteAcc[p], 0, sizeof(VoteAcc[p]));
    }
    std::memset(imgSkip.v, 0, sizeof(imgSkip.v));
    std::memset(imgMatch.v, 0, sizeof(imgMatch.v));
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
