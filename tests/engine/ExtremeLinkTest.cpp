// An inspection whose Revision link follows a slot found at the ends of the 32-bit range: the
// reference window stops at the picture's edge, and a link that predicts no 32-bit centre is
// refused with KensaError.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "EngineTestSupport.h"
#include "bitmap/Errors.h"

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
        bmpSource.SetSize(640, 480, kBlack);
        SrcWidth = 640;
        SrcHeight = 480;
        SetWideFrame(Working(), 1, TBoundRect::FromCorners(110, 40, 190, 80));
        RefRects[1] = TBoundRect::FromCorners(100, 100, 419, 339);
        Working().Compare = {0.6, 0.45, 0.5, 0};
    }
};

// Linked to itself, the slot centres its window on where it was last found.
TEST_F(ExtremeLink, AFoundCentreAtEitherEndPutsTheWindowAtThePicturesEdge) {
    struct Case {
        int32_t foundX;
        TBoundRect window;
    };
    for (const Case& c : {Case{kLowest, TBoundRect::FromCorners(0, 30, 319, 269)},
                          Case{kHighest, TBoundRect::FromCorners(320, 30, 639, 269)}}) {
        Working().Revision = 1;
        Working().intDt[6] = 0;
        Working().intDt[16] = c.foundX;
        Working().intDt[17] = 150;
        engine.ImagingProcessing(1);
        EXPECT_EQ(Working().rctSize, c.window) << "found at x " << c.foundX;
        engine.DataInit();
    }
}

// Linked to slot 0 (renumbered 7) whose window was registered near -2^31 and which was found
// near 2^31: the predicted centre lies near 2^32.
TEST_F(ExtremeLink, ACentreBeyondTheRangeIsRefused) {
    TImageData& linked = PrcData[0]->rcdIdat;
    linked.No = 7;
    linked.intDt[16] = kHighest;
    RefRects[0] = TBoundRect{kLowest, 0, kLowest + 319, 239, 320, 240};
    Working().Revision = 7;
    Working().Jude = 9;
    EXPECT_THROW(engine.ImagingProcessing(1), KensaError);
    EXPECT_EQ(Working().Jude, 9);
}

}  // namespace
}  // namespace kensa
