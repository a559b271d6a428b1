/*
 * Asks the processor once, on first call, which vector instruction sets it has, and keeps the
 * answer in a function-local static.
 */
#include "support/ProcessorFeatures.h"

namespace kensa {

const ProcessorFeatures& Processor() {
#if defined(__x86_64__) || defined(__i386__)
    static const ProcessorFeatures features{
        __builtin_cpu_supports("sse3") != 0, __builtin_cpu_supports("avx") != 0,
        __builtin_cpu_supports("avx2") != 0, __builtin_cpu_supports("fma") != 0,
        __builtin_cpu_supports("avx512f") != 0, __builtin_cpu_supports("avx512vl") != 0,
    };
#else
    // Off x86, every flag is false.
    static const ProcessorFeatures features{};
#endif
    return features;
}

}  // namespace kensa
