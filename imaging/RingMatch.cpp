#include "imaging/ImageProcess.h"

namespace kensa {

int64_t TImageProcess::fncRingVote(int32_t, int32_t, int32_t) { return 0; }
double TImageProcess::fncRingMatch(int32_t, int32_t, int32_t) { return 0; }

}  // namespace kensa
