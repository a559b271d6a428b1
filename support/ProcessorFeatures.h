#pragma once
// The vector instruction sets of the processor the program runs on, asked once. Code compiled
// for a wider set is only called when the processor has it; every form gives the same numbers.

namespace kensa {

struct ProcessorFeatures {
    bool sse3;
    bool avx;
    bool avx2;
    bool fma;
    bool avx512f;
    bool avx512vl;
};

const ProcessorFeatures& Processor();

}  // namespace kensa
