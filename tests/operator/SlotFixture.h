#pragma once
#include <gtest/gtest.h>

#include "imaging/ImageData.h"
#include "support/SessionState.h"

namespace kensa::test {

// Two fresh slots and no picture placed, as right after start-up.
class SlotFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetSessionState(); }
    void TearDown() override { bmpSource.SetSize(0, 0); }

    static TImageData& Working() { return WorkingSlot()->rcdIdat; }
};

}  // namespace kensa::test
