#include "imaging/ImageProcess.h"

namespace kensa {

int32_t TImageProcess::ImagingProcessing(int32_t) { return 0; }

}  // namespace kensa
