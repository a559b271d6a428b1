#pragma once
// Shared set-up of the barcode read tests: one engine for the suite, two fresh slots, and
// barcode slots registered with the settings the tests read with.
#include <gtest/gtest.h>

#include <string>

#include "imaging/ImageData.h"
#include "imaging/ImageProcess.h"

namespace kensa::test {

class BarcodeSlotFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { engine_ = new TImageProcess; }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }

    void SetUp() override {
        PrcDataCount = 2;
        ResetSlots();
        bmpWork.SetSize(kWorkWidth, kWorkHeight);
    }

    // Registers `slot` as a barcode slot with its window and region: three scan lines, mean
    // gray levels, separability threshold 50 %, `soft` smoothing passes.
    static TImageData& RegisterBarcode(int slot, TBoundRect window, TBoundRect region,
                                       const std::string& expected, int soft = 0) {
        TImageData& r = PrcData[slot]->rcdIdat;
        r.Process = kProcessBarcode;
        r.rctSize = window;
        r.rctResave = region;
        r.strBarCode = expected;
        r.Tray = 3;
        r.Gray = 2;
        r.Soft = soft;
        r.Ppar = 50;
        engine_->TemplateCreate(slot);
        return r;
    }

    static inline TImageProcess* engine_ = nullptr;
};

}  // namespace kensa::test
