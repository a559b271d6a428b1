// A station's program as a recipe and back (station/StationRecipe.h), as kensa::Inspector and
// the window use it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "SceneSupport.h"
#include <kensa/Errors.h>
#include "station/StationRecipe.h"

namespace kensa::test {
namespace {

// The camera photograph whole, the reference window at (32, 72), a wide frame on the camera.
constexpr Point kWindow{32, 72};
// The window corner and the frame's press and release points stay fixed, so every test registers
// the same slot and can compare recipes taken from different stations.
constexpr Point kPress{110, 40};
constexpr Point kRelease{190, 80};

// Registers the camera slot in the operator's order: first picture, reference window, dragged
// frame, registration. Loading must report the first picture and the frame must be accepted, or
// the helper stops there.
void RegisterCamera(InspectionStation& station, const Bitmap24& photo) {
    station.SetThreadCount(2);
    ASSERT_EQ(station.UsePicture(photo, "camera"), PictureLoad::First);
    station.PlaceReferenceWindow(kWindow);
    ASSERT_TRUE(station.SetInspectionFrame(kPress, kRelease, FrameCorner::Dragged));
    station.Register();
}

// Two copies of the photo turned 5 and -9 degrees about points near its middle and shifted a few
// pixels, plus an unrelated scene mirrored out to the same 384 x 384 size so it is still taken as
// a next picture.
std::vector<Bitmap24> Parts(const Bitmap24& photo) {
    return {Moved(photo, {5, 182, 132, 4, -3}), Moved(photo, {-9, 170, 140, -6, 5}),
            MirrorExtend(LoadPhoto("astronaut320.bmp"), 384, 384, 0, 0)};
}

// Returns the text of the Error that opening the recipe throws, or an empty string when the recipe
// opens.
std::string MessageOf(const Recipe& recipe) {
    try {
        StationFromRecipe(recipe);
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

// Both stations inspect each part, and the test compares every number the reports carry. Refined
// poses are compared only for OK parts.
TEST(StationRecipe, AStationFromTheRecipeInspectsNumberForNumber) {
    BuildTablesOnce();
    const Bitmap24 photo = LoadPhoto("camera384.bmp");
    InspectionStation original;
    RegisterCamera(original, photo);
    const Recipe recipe = StationRecipe(original);
    ASSERT_EQ(recipe.slotList.size(), 1u);
    EXPECT_EQ(recipe.pictureSize, (PictureSize{384, 384}));
    EXPECT_EQ(recipe.slotList[0].referenceWindow, kWindow);
    // The recipe keeps only the 320 x 240 pixels under the reference window, so the opened
    // station's picture is black everywhere else.
    EXPECT_EQ(recipe.slotList[0].windowPixels, Crop(photo, kWindow.X, kWindow.Y, 320, 240));

    const std::unique_ptr<InspectionStation> opened = StationFromRecipe(recipe);
    // Set to the original's two threads, so both stations search the same way.
    opened->SetThreadCount(2);
    EXPECT_TRUE(opened->Registered());
    EXPECT_EQ(opened->CurrentFile(), kRecipePictureName);
    EXPECT_EQ(opened->RequiredPictureSize(), (PictureSize{384, 384}));
    EXPECT_EQ(opened->WorkingRecord().referenceWindow, original.WorkingRecord().referenceWindow);
    EXPECT_EQ(opened->WorkingRecord().inspectionFrame, original.WorkingRecord().inspectionFrame);
    // Outside the reference window the recipe's picture is black.
    EXPECT_EQ(opened->Picture().source.Pixel(0, 0), kBlack);
    EXPECT_EQ(opened->Picture().source.Pixel(383, 383), kBlack);

    int oks = 0;
    for (const Bitmap24& part : Parts(photo)) {
        ASSERT_EQ(original.UsePicture(part, "part"), PictureLoad::Next);
        ASSERT_EQ(opened->UsePicture(part, "part"), PictureLoad::Next);
        const InspectionReport expected = original.Inspect(60, 55);
        const InspectionReport report = opened->Inspect(60, 55);
        EXPECT_EQ(report.verdict, expected.verdict);
        EXPECT_EQ(report.results, expected.results);
        EXPECT_EQ(report.judgement, expected.judgement);
        EXPECT_EQ(report.tiltText, expected.tiltText);
        if (expected.verdict == kensa::Verdict::Ok) {
            ++oks;
            const RefinedPose a = original.RefineLastPose();
            const RefinedPose b = opened->RefineLastPose();
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.tiltDeg, b.tiltDeg);
        }
    }
    // With the astronaut scene among the parts, a pass where every verdict is NG would still match
    // number for number; this count makes sure the comparison also covered refined poses.
    EXPECT_EQ(oks, 2) << "the moved photographs are found, the other scene is not";
}

// A frame drawn or a window moved after the registration is not registered: the recipe keeps
// what the registration took.
TEST(StationRecipe, KeepsTheSlotAsItsRegistrationTookIt) {
    BuildTablesOnce();
    const Bitmap24 photo = LoadPhoto("camera384.bmp");
    InspectionStation station;
    RegisterCamera(station, photo);
    const Recipe registered = StationRecipe(station);
    // Moving the window and drawing a new frame leave the station registered, and the recipe taken
    // afterwards still matches the one taken at registration.
    station.PlaceReferenceWindow({60, 100});
    ASSERT_TRUE(station.SetInspectionFrame({40, 40}, {100, 90}, FrameCorner::Dragged));
    ASSERT_TRUE(station.Registered());
    const Recipe later = StationRecipe(station);
    ASSERT_EQ(later.slotList.size(), 1u);
    EXPECT_EQ(later.slotList[0].referenceWindow, kWindow);
    EXPECT_EQ(later.slotList[0].frame, registered.slotList[0].frame);
    EXPECT_EQ(later.slotList[0].sizeClass, registered.slotList[0].sizeClass);
    EXPECT_EQ(later.slotList[0].windowPixels, registered.slotList[0].windowPixels);
}

TEST(StationRecipe, NothingRegisteredMakesNoRecipe) {
    BuildTablesOnce();
    InspectionStation station;
    // The call sits in try/catch rather than EXPECT_THROW so that the exact message can be
    // checked.
    try {
        StationRecipe(station);
        ADD_FAILURE() << "a recipe of nothing";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "recipe: nothing is registered");
    }
    // A reset forgets the registration.
    RegisterCamera(station, LoadPhoto("camera384.bmp"));
    // After Reset the station holds no registration, so taking a recipe throws again.
    station.Reset();
    EXPECT_THROW(StationRecipe(station), Error);
}

// What is wrong is named once with its slot.
TEST(StationRecipe, AWrongRecipeIsRefusedNamingTheSlot) {
    BuildTablesOnce();
    InspectionStation station;
    RegisterCamera(station, LoadPhoto("camera384.bmp"));
    const Recipe good = StationRecipe(station);

    // Shifting the left edge by one gives a frame that registration would never produce. The
    // expected message repeats the shifted coordinates.
    Recipe unsquared = good;
    unsquared.slotList[0].frame.Left += 1;
    const Rect& f = unsquared.slotList[0].frame;
    EXPECT_EQ(MessageOf(unsquared), "slot 1: the inspection frame (" + std::to_string(f.Left) + ", " +
                                        std::to_string(f.Top) + ")-(" + std::to_string(f.Right) + ", " +
                                        std::to_string(f.Bottom) +
                                        ") is not a frame of the 320 x 240 reference window as registration "
                                        "squares it up");

    Recipe sizeClass = good;
    // Switches the size class between 1 and 2. Only the start of the message is fixed: rfind at
    // position 0 returning 0 means it is a prefix.
    sizeClass.slotList[0].sizeClass = good.slotList[0].sizeClass == 1 ? 2 : 1;
    EXPECT_EQ(MessageOf(sizeClass).rfind("slot 1: the size class is ", 0), 0u) << MessageOf(sizeClass);

    Recipe outside = good;
    // 100 + 320 = 420, which passes the 384-pixel width.
    outside.slotList[0].referenceWindow = {100, 0};
    EXPECT_EQ(MessageOf(outside), "slot 1: the 320 x 240 reference window at (100, 0) leaves the 384 x 384 picture");

    Recipe itself = good;
    // Slot 1 naming itself breaks the rule that a slot may follow only a slot before it.
    itself.slotList[0].follows = 1;
    EXPECT_EQ(MessageOf(itself), "slot 1: it follows slot 1, which is not a slot before it");

    Recipe strict = good;
    // 0 lies below the allowed range of 1 to 100.
    strict.slotList[0].quality = 0;
    EXPECT_EQ(MessageOf(strict), "slot 1: the search quality must be a whole number from 1 to 100, not 0");
}

}  // namespace
}  // namespace kensa::test
