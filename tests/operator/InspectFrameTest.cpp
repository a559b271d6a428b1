/*
 * Drives the two steps of drawing an inspection frame. LimitFramePoint clamps and limits the
 * released corner, then SetInspectFrame normalises the press and the limited point into the
 * working slot's frame, size class, descriptor area, square arrangement and search area. The table
 * covers frames that fit, and the separate tests cover a frame that does not fit, the label, which
 * slot is written and the size-class bands.
 */
#include <gtest/gtest.h>

#include "SlotFixture.h"
#include "operator/OperatorLogic.h"

namespace kensa::test {
namespace {

struct FrameCase {
    const char* name;
    Point press;
    Point release;        // raw pointer position
    Point limited;        // after clamping and limiting
    BoundRect frame;      // inspectionFrame
    int32_t sizeClass;
    BoundRect box;        // descriptorArea
    int32_t squareArrangement;
};

BoundRect R(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return BoundRect::FromCorners(x1, y1, x2, y2);
}

// In wideLimited, a 200 by 50 drag counts as wide, so its release is cut to 120 across (x 220) and
// the frame normalises to 101..221 by 99..151. A zero-length drag at an odd x or y puts both frame
// corners at (121, 81). boxPastLeftEdge shows the descriptor area may reach x -5.
const FrameCase kFittingFrames[] = {
    {"unchanged", {100, 100}, {180, 140}, {180, 140}, R(100, 100, 180, 140), 1,
     R(100, 100, 180, 140), 0},
    {"wideLimited", {100, 100}, {300, 150}, {220, 150}, R(101, 99, 221, 151), 2,
     R(101, 95, 221, 155), 0},
    {"tallLimited", {100, 50}, {110, 200}, {110, 170}, R(99, 51, 111, 171), 2,
     R(75, 51, 135, 171), 1},
    {"tiny", {150, 100}, {151, 101}, {151, 101}, R(149, 99, 153, 103), 1,
     R(111, 81, 191, 121), 0},
    {"boxPastLeftEdge", {10, 10}, {60, 40}, {60, 40}, R(9, 9, 61, 41), 1, R(-5, 5, 75, 45), 0},
    {"stillEvenEven", {120, 80}, {120, 80}, {120, 80}, R(120, 80, 120, 80), 1,
     R(80, 60, 160, 100), 0},
    {"stillOddEven", {121, 80}, {121, 80}, {121, 80}, R(121, 81, 121, 81), 1,
     R(81, 61, 161, 101), 0},
    {"stillEvenOdd", {120, 81}, {120, 81}, {120, 81}, R(121, 81, 121, 81), 1,
     R(81, 61, 161, 101), 0},
};

class FittingFrame : public SlotFixture, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FittingFrame, NormalisesIntoTheWorkingSlot) {
    const FrameCase& c = GetParam();
    // These are preset so the checks below can see that a fitting frame keeps them.
    Working().registrationState = 3;
    Working().smoothingDivisor = 42;
    const Point limited = LimitFramePoint(c.press, c.release);
    EXPECT_EQ(limited, c.limited);

    SetInspectFrame(engine, c.press, limited);

    const SlotRecord& r = Working();
    EXPECT_EQ(r.inspectionFrame, c.frame);
    EXPECT_EQ(r.sizeClass, c.sizeClass);
    EXPECT_EQ(engine.CurrentSizeClass(), c.sizeClass);
    EXPECT_EQ(r.descriptorArea, c.box);
    EXPECT_EQ(r.squareArrangement, c.squareArrangement);
    // Every fitting case leaves the same search area.
    EXPECT_EQ(r.searchArea, R(2, 2, 316, 236));
    EXPECT_EQ(r.registrationState, 3) << "a fitting frame keeps the registration state";
    EXPECT_EQ(r.smoothingDivisor, 42) << "fields the frame does not own are kept";
}

INSTANTIATE_TEST_SUITE_P(Frames, FittingFrame, ::testing::ValuesIn(kFittingFrames),
                         [](const auto& info) { return std::string(info.param.name); });

// A press at (0, 0) starts left of the inner raster, so the frame is refused: registration drops
// to 0 and every area is emptied.
TEST_F(SlotFixture, FrameStartingLeftOfTheRasterDoesNotFit) {
    Working().registrationState = 3;
    const Point press{0, 0};
    const Point limited = LimitFramePoint(press, {50, 30});
    ASSERT_EQ(limited, (Point{50, 30}));

    SetInspectFrame(engine, press, limited);

    const SlotRecord& r = Working();
    EXPECT_EQ(r.registrationState, 0);
    EXPECT_EQ(r.inspectionFrame, BoundRect{});
    EXPECT_EQ(r.descriptorArea, BoundRect{});
    EXPECT_EQ(r.searchArea, BoundRect{});
    EXPECT_EQ(InspectionFrameLabel(r.inspectionFrame), "検査枠 X:0  Y:0  W:0  H:0");
}

TEST_F(SlotFixture, FrameLabelShowsTheNormalisedFrame) {
    SetInspectFrame(engine, {100, 100}, LimitFramePoint({100, 100}, {300, 150}));
    // W and H count both ends: 221 - 101 + 1 = 121 and 151 - 99 + 1 = 53.
    EXPECT_EQ(InspectionFrameLabel(Working().inspectionFrame), "検査枠 X:101  Y:99  W:121  H:53");
}

TEST_F(SlotFixture, FrameWritesOnlyTheWorkingSlot) {
    SetInspectFrame(engine, {100, 100}, {180, 140});
    EXPECT_EQ(engine.Slots().entries[0]->record.inspectionFrame, BoundRect{});
    EXPECT_EQ(engine.Slots().entries[0]->record.number, 0);
    EXPECT_EQ(Working().number, 1);
}

TEST(LimitFramePoint, ClampsTheMovingCornerToTheInnerRaster) {
    EXPECT_EQ(LimitFramePoint({10, 10}, {-40, -40}), (Point{3, 3}));
    EXPECT_EQ(LimitFramePoint({310, 230}, {400, 300}), (Point{316, 236}));
}

// Drags left and up are limited too: 250 - 120 = 130 across and 200 - 120 = 80 down. A wide drag
// is also held to 60 down, as 100 + 60 = 160 shows.
TEST(LimitFramePoint, LimitsBothDirectionsOfADrag) {
    EXPECT_EQ(LimitFramePoint({250, 150}, {50, 140}), (Point{130, 140}));
    EXPECT_EQ(LimitFramePoint({150, 200}, {140, 10}), (Point{140, 80}));
    // Equal extents count as wide: 120 across, 60 down.
    EXPECT_EQ(LimitFramePoint({100, 100}, {180, 180}), (Point{180, 160}));
}

// SetInspectFrame is called here without LimitFramePoint, so a flat drag may exceed 120. The class
// rises by one at extents 120, 160 and 200.
TEST(SizeClassOfLargerFrames, FollowsTheExtentBands) {
    // For a bare engine, setting count to 2 and calling ResetSlots provides the working slot that
    // Working() reads.
    InspectionEngine engine;
    engine.Slots().count = 2;
    engine.ResetSlots();
    const struct {
        int32_t extent;
        int32_t k;
    } bands[] = {{116, 1}, {120, 2}, {156, 2}, {160, 3}, {196, 3}, {200, 4}, {232, 4}};
    for (const auto& b : bands) {
        SetInspectFrame(engine, {40, 100}, {40 + b.extent, 100});
        EXPECT_EQ(engine.Slots().Working()->record.sizeClass, b.k) << "extent " << b.extent;
    }
}

}  // namespace
}  // namespace kensa::test
