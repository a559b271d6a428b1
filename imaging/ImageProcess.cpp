#include "imaging/ImageProcess.h"

#include <cstring>

#include "barcode/BarCodeDecode39U.h"

namespace kensa {

TImageProcess::TImageProcess() {
    CurNum = 0;
    DataInit();
}

TImageProcess::~TImageProcess() = default;

// Clears the per-inspection state: the cache flags (and with them both caches), the search's
// own per-position data, the skip marks and the memo. Column 320 and row 240 included.
void TImageProcess::DataInit() {
    std::memset(CacheFlags, 0, sizeof CacheFlags);
    std::memset(SetSumsReady, 0, sizeof SetSumsReady);
    std::memset(SecondStageReady, 0, sizeof SecondStageReady);
    std::memset(imgSkip.v, 0, sizeof imgSkip.v);
    std::memset(imgMatch.v, 0, sizeof imgMatch.v);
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
