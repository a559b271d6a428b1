/*
 * Checks the engine state StartUpSession leaves. Then, on the fixture's fresh two-slot engine, it
 * checks two operator commands: an inspection of an unregistered slot and the registration of a
 * barcode slot.
 */
#include <gtest/gtest.h>

#include "SlotFixture.h"
#include "operator/OperatorLogic.h"

namespace kensa::test {
namespace {

// Two slots numbered 0 and 1 are followed by a null entry. No picture size is recorded, yet the
// source raster is already 320 wide and black at its centre, and the work raster is white.
TEST(StartUpSession, LeavesTheStateOfAFreshWindow) {
    const auto engine = StartUpSession();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Slots().count, 2);
    ASSERT_NE(engine->Slots().entries[0], nullptr);
    ASSERT_NE(engine->Slots().entries[1], nullptr);
    EXPECT_EQ(engine->Slots().entries[0]->record.number, 0);
    EXPECT_EQ(engine->Slots().entries[1]->record.number, 1);
    EXPECT_EQ(engine->Slots().entries[2], nullptr);
    EXPECT_EQ(engine->Picture().sourceWidth, 0);
    EXPECT_EQ(engine->Picture().sourceHeight, 0);
    EXPECT_EQ(engine->Picture().source.Width(), 320);
    EXPECT_EQ(engine->Picture().source.Pixel(160, 120), kBlack);
    EXPECT_EQ(engine->Picture().work.Width(), 320);
    EXPECT_EQ(engine->Picture().work.Pixel(160, 120), kWhite);
}

using Commands = SlotFixture;

TEST_F(Commands, InspectionOfAnUnregisteredSlotDoesNothing) {
    // The run returns -1 before the quality text "80" reaches the slot's thresholds.
    const InspectionRun run = RunInspection(engine, "80");
    EXPECT_EQ(run.code, -1);
    EXPECT_EQ(Working().thresholds[2], 0.0) << "thresholds are set only for a run";
}

TEST_F(Commands, RegistrationMarksTheSlotAndNamesTheFile) {
    // A barcode slot registers without reading the file.
    Working().slotKind = kBarcodeSlot;
    Working().referenceWindow = BoundRect::FromCorners(10, 20, 329, 259);
    // Registration sets state 3 and the divisor and records the file name. It also copies the
    // reference window into the saved window at index 1, the working slot's number.
    RegisterWorkingSlot(engine, "picture.bmp");
    EXPECT_EQ(Working().registrationState, 3);
    EXPECT_EQ(Working().smoothingDivisor, 42);
    EXPECT_EQ(engine.Picture().registrationFile, "picture.bmp");
    EXPECT_EQ(engine.Slots().savedReferenceWindows[1], Working().referenceWindow) << "the engine registered the working slot";
}

}  // namespace
}  // namespace kensa::test
