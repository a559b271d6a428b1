/*
 * Checks the engine's Correlation against a template registered by hand, and the candidate
 * geometry helpers it works with. The Correlation fixture registers a frame from the camera
 * window, which also fills the gray raster, and then correlates that same frame at its own centre.
 * The geometry tests trace centres, verification rectangles, half-up rounding and outline corners
 * on small numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"
#include "engine/search/SearchGeometry.h"

namespace kensa::test {
namespace {

class Correlation : public EngineFixture {
protected:
    // Registers `frame` (class 1, set by hand) on the camera window; the gray raster then holds
    // the registered picture.
    void Register(BoundRect frame) { RegisterCameraWindow(frame); }
    // The centre is the first column plus (W - 1) / 2, rounded down: for 110..190 (W = 81) cx =
    // 150, and for 40..80 (H = 41) cy = 60.
    double AtItsPlace(BoundRect f, double theta = 0) {
        const int cx = f.X1 + (f.W - 1) / 2;
        const int cy = f.Y1 + (f.H - 1) / 2;
        return engine.Correlation(f.X1, f.Y1, f.X2, f.Y2, cx, cy, theta);
    }
};

TEST_F(Correlation, TheUnchangedPictureAtItsPlaceCorrelatesFully) {
    const BoundRect frame = BoundRect::FromCorners(110, 40, 190, 80);
    Register(frame);
    const double v = AtItsPlace(frame);
    EXPECT_DOUBLE_EQ(v, 1.0);
    // A full correlation of 1.0 maps to the score 100000.
    EXPECT_EQ(ScoreOf(v), 100000);
}

// Samples in column 0 (and beyond) read as 0 and still count; from column 1 on they are the
// raster values.
TEST_F(Correlation, SamplesOutsideTheAdmissibleAreaCountAsZero) {
    const BoundRect inside = BoundRect::FromCorners(1, 100, 41, 140);
    Register(inside);
    EXPECT_DOUBLE_EQ(AtItsPlace(inside), 1.0);

    const BoundRect touching = BoundRect::FromCorners(0, 100, 40, 140);
    Register(touching);
    EXPECT_LT(AtItsPlace(touching), 0.999);
}

TEST_F(Correlation, AUniformTemplateOrPictureGivesZero) {
    Bitmap24 flat(320, 240, Rgb{90, 90, 90});
    Pictures().Put("flat", flat);
    Engine().Picture().source = flat;
    Engine().Picture().sourceWidth = kWorkWidth;
    Engine().Picture().sourceHeight = kWorkHeight;
    Engine().Picture().registrationFile = "flat";
    const BoundRect frame = BoundRect::FromCorners(110, 40, 190, 80);
    SetWideFrame(Working(), 1, frame);
    engine.RegisterTemplate(1);
    // A flat picture leaves the template with no spread, and Correlation then returns 0 rather
    // than a ratio.
    EXPECT_EQ(WorkingTemplate().templateSpread, 0.0);
    EXPECT_EQ(AtItsPlace(frame), 0.0);
}

TEST_F(Correlation, ARectangleLargerThanTheTemplateStorageGivesZero) {
    Register(BoundRect::FromCorners(110, 40, 190, 80));
    // The rectangle -200..400 by -200..300 spans 601 by 501 cells.
    EXPECT_EQ(engine.Correlation(-200, -200, 400, 300, 100, 50, 0), 0.0);
}

TEST(CandidateGeometry, TheOutlineRoundsTheMidpointWhereVerificationCutsIt) {
    const CandidatePair pq{{100, 50}, {141, 50}};
    // From 100 to 141 the midpoint is 120.5: the outline rounds it half up to 121, and
    // verification cuts it to 120.
    EXPECT_EQ(OutlineCentre(pq), (Point{121, 50}));
    EXPECT_EQ(VerificationCentre(pq), (Point{120, 50}));
    // Even differences and odd sides: both agree.
    const CandidatePair even{{100, 50}, {140, 60}};
    EXPECT_EQ(OutlineCentre(even), VerificationCentre(even));
    EXPECT_EQ(VerificationRect({120, 55}, 41, 21), BoundRect::FromCorners(100, 45, 140, 65));
    // X1 is cx - (W - 1) / 2 and X2 is X1 + W - 1. A width of 41 gives 100..140 and a width of 40
    // gives 101..140, so an even width puts its extra column to the right of the centre.
    EXPECT_EQ(VerificationRect({120, 55}, 40, 20), BoundRect::FromCorners(101, 46, 140, 65));
}

TEST(CandidateGeometry, RoundingCutsTowardZeroAfterAddingAHalf) {
    // -0.7 + 0.5 = -0.2 truncates to 0; -1.7 becomes -1.2 and then -1; 2.4 becomes 2.9 and then 2.
    EXPECT_EQ(RoundHalfUp(-0.7L), 0);
    EXPECT_EQ(RoundHalfUp(-1.7L), -1);
    EXPECT_EQ(RoundHalfUp(120.5L), 121);
    EXPECT_EQ(RoundHalfUp(2.4L), 2);
}

TEST(CandidateGeometry, UnturnedCornersAreTheFrameAroundTheCentre) {
    // The corners run top left, top right, bottom right, bottom left, at 121 ± 20 and 50 ± 10.
    const auto corners = OutlineCorners({121, 50}, 41, 21, 0.0);
    EXPECT_EQ(corners[0], (Point{101, 40}));
    EXPECT_EQ(corners[1], (Point{141, 40}));
    EXPECT_EQ(corners[2], (Point{141, 60}));
    EXPECT_EQ(corners[3], (Point{101, 60}));
}

// cos θ = 0.8, sin θ = 0.6 about (1, 1) for a 7 x 3 frame: corners at (-2, 2), (2.8, -1.6),
// (4, 0) and (-0.8, 3.6) before rounding; the negative ones round toward zero.
TEST(CandidateGeometry, TurnedCornersRoundTowardZero) {
    const double theta = std::atan2(0.6, 0.8);
    const auto corners = OutlineCorners({1, 1}, 7, 3, theta);
    EXPECT_EQ(corners[0], (Point{-1, 2}));
    EXPECT_EQ(corners[1], (Point{3, -1}));
    EXPECT_EQ(corners[2], (Point{4, 0}));
    EXPECT_EQ(corners[3], (Point{0, 4}));
}

}  // namespace
}  // namespace kensa::test
