// An inspection whose slot link follows a slot found at the ends of the 32-bit range: the
// reference window stops at the picture's edge, and a link that predicts no 32-bit centre is
// refused with Error.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "EngineTestSupport.h"
#include <kensa/Errors.h>

namespace kensa {
namespace {

using test::EngineFixture;
using test::SetWideFrame;

constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();

class ExtremeLink : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine.Picture().source.SetSize(640, 480, kBlack);
        engine.Picture().sourceWidth = 640;
        engine.Picture().sourceHeight = 480;
        SetWideFrame(Working(), 1, BoundRect::FromCorners(110, 40, 190, 80));
        engine.Slots().savedReferenceWindows[1] = BoundRect::FromCorners(100, 100, 419, 339);
        Working().thresholds = {0.6, 0.45, 0.5, 0};
    }
};

// Linked to itself, the slot centres its window on where it was last found.
TEST_F(ExtremeLink, AFoundCentreAtEitherEndPutsTheWindowAtThePicturesEdge) {
    struct Case {
        int32_t foundX;
        BoundRect window;
    };
    for (const Case& c : {Case{kLowest, BoundRect::FromCorners(0, 30, 319, 269)},
                          Case{kHighest, BoundRect::FromCorners(320, 30, 639, 269)}}) {
        Working().linkedSlot = 1;
        Working().results[6] = 0;
        Working().results[16] = c.foundX;
        Working().results[17] = 150;
        engine.Inspect(1);
        EXPECT_EQ(Working().referenceWindow, c.window) << "found at x " << c.foundX;
        engine.ClearInspectionState();
    }
}

// Linked to slot 0 (renumbered 7) whose window was registered near -2^31 and which was found
// near 2^31: the predicted centre lies near 2^32.
TEST_F(ExtremeLink, ACentreBeyondTheRangeIsRefused) {
    SlotRecord& linked = engine.Slots().entries[0]->record;
    linked.number = 7;
    linked.results[16] = kHighest;
    engine.Slots().savedReferenceWindows[0] = BoundRect{kLowest, 0, kLowest + 319, 239, 320, 240};
    Working().linkedSlot = 7;
    Working().verdict = 9;
    EXPECT_THROW(engine.Inspect(1), Error);
    EXPECT_EQ(Working().verdict, 9);
}

}  // namespace
}  // namespace kensa
