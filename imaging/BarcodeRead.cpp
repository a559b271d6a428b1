/*
 * Gives the engine's barcode members fixed results: BarCodeDecode reports 0, fncThreshold returns
 * 0 with sep 0, and the rest change nothing.
 */
#include "imaging/ImageProcess.h"

namespace kensa {

int32_t TImageProcess::BarCodeDecode(int32_t) { return 0; }
void TImageProcess::prcImageSet(TPoint, TPoint, pImgAry) {}
void TImageProcess::fncEffect2(TPoint, TPoint, int32_t, pImgAry, pImgAry) {}
int32_t TImageProcess::fncThreshold(const int32_t*, int32_t, double& sep) {
    sep = 0;
    return 0;
}

}  // namespace kensa
