#pragma once
#include <gtest/gtest.h>

#include "engine/InspectionEngine.h"
#include "support/SessionState.h"

namespace kensa::test {

// A fresh engine with two fresh slots and no picture placed, as right after start-up.
class SlotFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetSessionState(engine); }

    SlotRecord& Working() { return engine.Slots().Working()->record; }

    InspectionEngine engine;
};

}  // namespace kensa::test
