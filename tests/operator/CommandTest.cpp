#include <gtest/gtest.h>

#include "SlotFixture.h"
#include "imaging/OperatorLogic.h"

namespace kensa::test {
namespace {

TEST(StartUpSession, LeavesTheStateOfAFreshWindow) {
    RegFileName = "earlier";
    const auto engine = StartUpSession();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(PrcDataCount, 2);
    ASSERT_NE(PrcData[0], nullptr);
    ASSERT_NE(PrcData[1], nullptr);
    EXPECT_EQ(PrcData[0]->rcdIdat.No, 0);
    EXPECT_EQ(PrcData[1]->rcdIdat.No, 1);
    EXPECT_EQ(PrcData[2], nullptr);
    EXPECT_EQ(SrcWidth, 0);
    EXPECT_EQ(SrcHeight, 0);
    EXPECT_EQ(bmpSource.Width(), 320);
    EXPECT_EQ(bmpSource.Pixel(160, 120), kBlack);
    EXPECT_EQ(bmpWork.Width(), 320);
    EXPECT_EQ(bmpWork.Pixel(160, 120), kWhite);
}

class Commands : public SlotFixture {
protected:
    TImageProcess engine;
};

TEST_F(Commands, InspectionOfAnUnregisteredSlotDoesNothing) {
    const InspectionRun run = RunInspection(engine, "80");
    EXPECT_EQ(run.code, -1);
    EXPECT_EQ(Working().Compare[2], 0.0) << "thresholds are set only for a run";
}

TEST_F(Commands, RegistrationMarksTheSlotAndNamesTheFile) {
    // A barcode slot registers without reading the file.
    Working().Process = kProcessBarcode;
    Working().rctSize = TBoundRect::FromCorners(10, 20, 329, 259);
    RegisterWorkingSlot(engine, "picture.bmp");
    EXPECT_EQ(Working().Mode, 3);
    EXPECT_EQ(Working().Noise, 42);
    EXPECT_EQ(RegFileName, "picture.bmp");
    EXPECT_EQ(RefRects[1], Working().rctSize) << "the engine registered the working slot";
}

}  // namespace
}  // namespace kensa::test
