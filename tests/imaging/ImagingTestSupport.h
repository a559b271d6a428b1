#pragma once
// Shared set-up of the imaging tests: the module tables and an engine whose internals are open.
#include "engine/InspectionEngine.h"
#include "engine/tables/PolarTables.h"

namespace kensa::test {

// The tables and point sets are module data built once per process, as at start-up.
inline void BuildTablesOnce() {
    static const bool built = [] {
        PreparePolarTables();
        BuildPointSets();
        return true;
    }();
    (void)built;
}

class EngineProbe : public InspectionEngine {
public:
    // The search tables, writable, for tests that set a search up by hand.
    SearchState& Tables() { return *search_; }
    using InspectionEngine::currentRecord_;
    using InspectionEngine::currentSlot_;
    using InspectionEngine::ringSums_;
    using InspectionEngine::sizeClass_;
    using InspectionEngine::ComputeGradient;
    using InspectionEngine::GrayFromMean;
    using InspectionEngine::GrayFromLuma;
    using InspectionEngine::GrayFromRed;
    using InspectionEngine::Preprocess;
    using InspectionEngine::Smooth3x3;
    using InspectionEngine::Smooth5x5;
    using InspectionEngine::SelectSlot;
};

// One engine for the whole run, as the window keeps one; creating it clears the work buffers.
inline EngineProbe& Engine() {
    static EngineProbe engine;
    return engine;
}

}  // namespace kensa::test
