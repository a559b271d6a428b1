/*
 * Gives every verification correlation as zero, whatever rectangle, centre or rotation it is asked
 * for.
 */
#include "imaging/ImageProcess.h"

namespace kensa {

double TImageProcess::fncCorrelation(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, double) {
    return 0;
}

}  // namespace kensa
