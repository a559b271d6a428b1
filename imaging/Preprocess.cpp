/*
 * Defines seven TImageProcess members with empty bodies; each ignores its arguments and changes no
 * state.
 */
#include "imaging/ImageProcess.h"

namespace kensa {

void TImageProcess::prcGrayRed(TPoint, TPoint, TPoint) {}
void TImageProcess::prcGrayLuma(TPoint, TPoint, TPoint) {}
void TImageProcess::prcGrayAverage(TPoint, TPoint, TPoint) {}
void TImageProcess::prcSmooth3(TPoint, TPoint, pImgAry, pImgAry) {}
void TImageProcess::prcSmooth5(TPoint, TPoint, int32_t) {}
void TImageProcess::prcGradient(TPoint, TPoint, int32_t) {}
void TImageProcess::prcPreprocess(const TImageData&) {}

}  // namespace kensa
