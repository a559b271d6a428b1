/*
 * Tests placing a first picture and dragging the view window. PlaceFirstPicture records the
 * picture size and a scale, places the view window over the working slot's reference window and
 * calls its reset callback when that window no longer fits. MoveViewWindow shifts the view window
 * inside the view, and CommitViewWindow maps it back to picture pixels in the working slot and the
 * saved window for slot 1.
 */
#include <gtest/gtest.h>

#include "SlotFixture.h"
#include <kensa/Errors.h>
#include "operator/OperatorLogic.h"

namespace kensa::test {
namespace {

// Wraps PlaceFirstPicture so each test can count the resets it asks for. The callback also runs
// ResetSlots, so the slot really is replaced.
class ReferenceWindow : public SlotFixture {
protected:
    // Loads a first picture of the given size; counts the resets it asks for.
    bool PlaceFirst(int width, int height) {
        // The picture size is taken from the source raster, so the raster is sized before placing.
        engine.Picture().source.SetSize(width, height);
        return PlaceFirstPicture(engine, [this] {
            ++resets;
            engine.ResetSlots();
        });
    }
    int resets = 0;
};

struct FirstPictureCase {
    int width;
    int height;
    double scale;
    int32_t viewW;
    int32_t viewH;
    bool reset;
};

class FirstPicture : public ReferenceWindow,
                     public ::testing::WithParamInterface<FirstPictureCase> {};

TEST_P(FirstPicture, PlacesTheWindowAtTheOrigin) {
    const FirstPictureCase& c = GetParam();
    EXPECT_EQ(PlaceFirst(c.width, c.height), c.reset);
    EXPECT_EQ(resets, c.reset ? 1 : 0);
    EXPECT_EQ(engine.Picture().sourceWidth, c.width);
    EXPECT_EQ(engine.Picture().sourceHeight, c.height);
    EXPECT_EQ(engine.Picture().scaleX, c.scale);
    EXPECT_EQ(engine.Picture().scaleY, c.scale);
    EXPECT_EQ(engine.Picture().viewWindow, BoundRect::FromCorners(0, 0, c.viewW - 1, c.viewH - 1));
    EXPECT_EQ(Working().referenceWindow, BoundRect::FromCorners(0, 0, 319, 239));
    // A load writes no saved window; only a commit does.
    EXPECT_EQ(engine.Slots().savedReferenceWindows[1], BoundRect{}) << "a load leaves engine.Slots().savedReferenceWindows alone";
}

// The scale is 320 / width on both axes, and the view window is 320 x 240 times the scale, so 640
// gives 0.5 and 160 x 120. Only the 300 x 200 picture, narrower than 320, asks for a reset, and
// its view window is 341 x 256.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FirstPicture,
    ::testing::Values(FirstPictureCase{640, 480, 0.5, 160, 120, false},
                      FirstPictureCase{1600, 1200, 0.2, 64, 48, false},
                      FirstPictureCase{320, 240, 1.0, 320, 240, false},
                      FirstPictureCase{300, 200, 320.0 / 300.0, 341, 256, true}));

TEST_F(ReferenceWindow, FirstPictureKeepsAWindowThatStillFits) {
    // This window lies inside 640 x 480, so it is kept and shows at half scale from (100, 37).
    Working().referenceWindow = BoundRect::FromCorners(200, 74, 519, 313);
    Working().smoothingDivisor = 42;
    EXPECT_FALSE(PlaceFirst(640, 480));
    EXPECT_EQ(engine.Picture().viewWindow, BoundRect::FromCorners(100, 37, 259, 156));
    EXPECT_EQ(Working().referenceWindow, BoundRect::FromCorners(200, 74, 519, 313));
    EXPECT_EQ(Working().smoothingDivisor, 42);
}

TEST_F(ReferenceWindow, FirstPictureResetsAWindowThatNoLongerFits) {
    // The window reaches x 919, past a 640-wide picture, so it is reset to the origin. The divisor
    // falling back to 0 shows the slot was replaced.
    Working().referenceWindow = BoundRect::FromCorners(600, 0, 919, 239);
    Working().smoothingDivisor = 42;
    EXPECT_TRUE(PlaceFirst(640, 480));
    EXPECT_EQ(engine.Picture().viewWindow, BoundRect::FromCorners(0, 0, 159, 119));
    EXPECT_EQ(Working().referenceWindow, BoundRect::FromCorners(0, 0, 319, 239));
    EXPECT_EQ(Working().smoothingDivisor, 0) << "the reset gave the window a fresh slot";
}

TEST_F(ReferenceWindow, PictureWithoutPixelsIsRefusedUntouched) {
    engine.Picture().source.SetSize(0, 0);
    // A picture with zero pixels throws before any field is written.
    EXPECT_THROW(PlaceFirstPicture(engine, [] {}), Error);
    EXPECT_EQ(engine.Picture().sourceWidth, 0);
    EXPECT_EQ(engine.Picture().scaleX, 0);
}

TEST_F(ReferenceWindow, DragReleaseStoresThePictureWindow) {
    PlaceFirst(640, 480);
    // A shift of (100, 37) in the half-scale view becomes (200, 74) in the picture.
    MoveViewWindow(engine, 100, 37);
    ASSERT_TRUE(CommitViewWindow(engine));
    const BoundRect expected = BoundRect::FromCorners(200, 74, 519, 313);
    EXPECT_EQ(Working().referenceWindow, expected);
    EXPECT_EQ(engine.Slots().savedReferenceWindows[1], expected);
    EXPECT_EQ(ReferenceWindowLabel(Working().referenceWindow), "基準枠 X:200  Y:74  W:320  H:240");
}

TEST_F(ReferenceWindow, DragStopsAtTheViewCorners) {
    PlaceFirst(640, 480);
    // The 160 x 120 view window stays inside the 320 x 240 view when dragged from either side.
    MoveViewWindow(engine, 500, 500);
    EXPECT_EQ(engine.Picture().viewWindow, BoundRect::FromCorners(160, 120, 319, 239));
    MoveViewWindow(engine, -500, -500);
    EXPECT_EQ(engine.Picture().viewWindow, BoundRect::FromCorners(0, 0, 159, 119));
}

TEST_F(ReferenceWindow, WholeViewWindowCannotMove) {
    PlaceFirst(320, 240);
    MoveViewWindow(engine, 30, -20);
    EXPECT_EQ(engine.Picture().viewWindow, BoundRect::FromCorners(0, 0, 319, 239));
}

TEST_F(ReferenceWindow, DragReleaseBeforeAnyPictureChangesNothing) {
    MoveViewWindow(engine, 50, 20);
    EXPECT_FALSE(CommitViewWindow(engine));
    EXPECT_EQ(Working().referenceWindow, BoundRect{});
    EXPECT_EQ(engine.Slots().savedReferenceWindows[1], BoundRect{});
}

}  // namespace
}  // namespace kensa::test
