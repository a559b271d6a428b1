#pragma once
// Shared set-up of the imaging tests: the module tables and an engine whose internals are open.
#include "imaging/ImageProcess.h"
#include "imaging/PolarTables.h"

namespace kensa::test {

// The tables and point sets are module data built once per process, as at start-up.
inline void BuildTablesOnce() {
    static const bool built = [] {
        FillPolarTables();
        BuildPointSets();
        return true;
    }();
    (void)built;
}

class EngineProbe : public TImageProcess {
public:
    using TImageProcess::prcGradient;
    using TImageProcess::prcGrayAverage;
    using TImageProcess::prcGrayLuma;
    using TImageProcess::prcGrayRed;
    using TImageProcess::prcPreprocess;
    using TImageProcess::prcSmooth3;
    using TImageProcess::prcSmooth5;
    using TImageProcess::SelectSlot;
};

// One engine for the whole run, as the window keeps one; creating it clears the work buffers.
inline EngineProbe& Engine() {
    static EngineProbe engine;
    return engine;
}

}  // namespace kensa::test
