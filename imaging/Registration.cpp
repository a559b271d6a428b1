#include "imaging/ImageProcess.h"

namespace kensa {

void TImageProcess::TemplateCreate(int32_t) {}
void TImageProcess::prcTempStd(pImageData) {}

}  // namespace kensa
