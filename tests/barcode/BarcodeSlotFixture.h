#pragma once
// Shared set-up of the barcode read tests: one engine for the suite, two fresh slots, and
// barcode slots registered with the settings the tests read with.
#include <gtest/gtest.h>

#include <string>

#include "engine/records/EngineState.h"
#include "engine/InspectionEngine.h"

namespace kensa::test {

// An engine whose current slot the tests may set directly.
class BarcodeEngine : public InspectionEngine {
public:
    using InspectionEngine::currentRecord_;
    using InspectionEngine::currentSlot_;
};

class BarcodeSlotFixture : public ::testing::Test {
public:
    static inline BarcodeEngine* engine_ = nullptr;

protected:
    static void SetUpTestSuite() { engine_ = new BarcodeEngine; }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }

    void SetUp() override {
        engine_->Slots().count = 2;
        engine_->ResetSlots();
        engine_->Picture().work.SetSize(kWorkWidth, kWorkHeight);
    }

    // Registers `slot` as a barcode slot with its window and region: three scan lines, mean
    // gray levels, separability threshold 50 %, `soft` smoothing passes.
    static SlotRecord& RegisterBarcode(int slot, BoundRect window, BoundRect region,
                                       const std::string& expected, int soft = 0) {
        SlotRecord& r = engine_->Slots().entries[slot]->record;
        r.slotKind = kBarcodeSlot;
        r.referenceWindow = window;
        r.inspectionFrame = region;
        r.expectedText = expected;
        r.scanLines = 3;
        r.grayConversion = 2;
        r.smoothing = soft;
        r.separabilityPercent = 50;
        engine_->RegisterTemplate(slot);
        return r;
    }
};

}  // namespace kensa::test
