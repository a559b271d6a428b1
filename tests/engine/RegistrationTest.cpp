/*
 * Tests that registering a slot's template reads the right picture pixels and fills the descriptor
 * cells and energies that inspection later compares against. Each test prepares the working slot
 * through the fixture, usually a camera window and a wide frame, calls RegisterTemplate and then
 * reads the template, the saved reference windows and the engine's caches. Other cases cover
 * barcode slots, overview slots mapped into a reduced picture, boxes reaching off the raster, and
 * inputs that are refused. In those refused cases the test checks that state set up beforehand is
 * left unchanged.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>

#include "EngineTestSupport.h"
#include "support/SessionState.h"
#include "barcode/Code39Reader.h"
#include <kensa/Errors.h>
#include "operator/OperatorLogic.h"

namespace kensa::test {
namespace {

// Sentinels: a field still holding one after RegisterTemplate was not written by it. An energy is
// a square root, so it can never be -1.
constexpr double kUntouched = -1.0;
constexpr int32_t kUntouchedCell = -7;

class Registration : public EngineFixture {
protected:
    // Fills every energy and every descriptor cell, and the first template pixel, with the
    // sentinels, so tests can tell written fields from skipped ones.
    void MarkTemplateUntouched() {
        InspectionSlot& t = WorkingTemplate();
        t.descriptorEnergy.fill(kUntouched);
        for (auto& plane : t.descriptors)
            for (auto& bin : plane)
                for (auto& cell : bin) cell = kUntouchedCell;
        t.templatePixels[0] = kUntouchedCell;
    }
};

TEST_F(Registration, TwoPixelFrameGivesTheWorkedStatistics) {
    Bitmap24 picture(320, 240, kBlack);
    // Rgb lists blue, green, red, so these pixels get red values 10 and 20, the channel the
    // template reads, as RedAt in the other tests shows.
    picture.SetPixel(100, 100, Rgb{0, 0, 10});
    picture.SetPixel(101, 100, Rgb{0, 0, 20});
    Pictures().Put("two-pixels", picture);
    Engine().Picture().registrationFile = "two-pixels";
    Engine().Picture().sourceWidth = 320;
    Engine().Picture().sourceHeight = 240;
    // Corners are inclusive, so (100, 100)-(101, 100) is a 2 by 1 frame holding exactly the two
    // coloured pixels.
    SetWideFrame(Working(), 1, BoundRect::FromCorners(100, 100, 101, 100));

    engine.RegisterTemplate(1);

    const InspectionSlot& t = WorkingTemplate();
    EXPECT_EQ(t.templatePixelCount, 2);
    EXPECT_EQ(t.templatePixels[0], 10);
    EXPECT_EQ(t.templatePixels[1], 20);
    // The values 10 and 20 give a sum of 30 and a spread of 10.
    EXPECT_EQ(t.templateSum, 30.0);
    EXPECT_EQ(t.templateSpread, 10.0);
}

TEST_F(Registration, TemplatePixelsRunRowByRowOverTheFrame) {
    UseCameraWindow();
    const BoundRect frame = BoundRect::FromCorners(101, 40, 161, 71);  // 61 x 32
    SetWideFrame(Working(), 1, frame);

    engine.RegisterTemplate(1);

    const InspectionSlot& t = WorkingTemplate();
    ASSERT_EQ(t.templatePixelCount, frame.W * frame.H);
    // Index W is the first pixel of the second row, taken at (X1, Y1 + 1).
    EXPECT_EQ(t.templatePixels[frame.W], RedAt(Engine().Picture().source, frame.X1, frame.Y1 + 1)) << "second row starts at W";
    // Pixel i lies at column i % W and row i / W; with W = 61, i = 62 is (X1 + 1, Y1 + 1).
    for (int32_t i = 0; i < t.templatePixelCount; ++i)
        ASSERT_EQ(t.templatePixels[i], RedAt(Engine().Picture().source, frame.X1 + i % frame.W, frame.Y1 + i / frame.W)) << i;
}

TEST_F(Registration, EnergiesGrowWithTheRingSetsAndOnlyTheClassRadiiAreWritten) {
    UseCameraWindow();
    SetWideFrame(Working(), 2, BoundRect::FromCorners(90, 40, 210, 100));
    MarkTemplateUntouched();

    engine.RegisterTemplate(1);

    const InspectionSlot& t = WorkingTemplate();
    for (int square = 0; square < 2; ++square) {
        // Each square owns five energy entries, one per ring set, so square 1 starts at index 5.
        const int base = 5 * square;
        EXPECT_GT(t.descriptorEnergy[base], 0.0);
        EXPECT_LE(t.descriptorEnergy[base], t.descriptorEnergy[base + 1]);
        EXPECT_LE(t.descriptorEnergy[base + 1], t.descriptorEnergy[base + 2]);
        EXPECT_EQ(t.descriptorEnergy[base + 3], kUntouched) << "sets beyond the class keep their values";
        EXPECT_EQ(t.descriptorEnergy[base + 4], kUntouched);
        for (int d = 0; d < kDirectionBins; ++d)
            for (int r = 0; r < kRadiusColumns; ++r) {
                // Set s owns the even radii 10s + 2 to 10s + 10, so class 2 (sets 0 to 2) writes
                // radii 2, 4 and so on up to 30; radius 0, odd radii and radii past 30 keep the
                // sentinel.
                const bool written = r >= 2 && r <= 30 && r % 2 == 0;
                ASSERT_EQ(t.descriptors[square][d][r] != kUntouchedCell, written) << d << " " << r;
            }
    }
    // No position may be left flagged or marked ready, so an inspection after registration starts
    // from empty caches.
    for (int p = 0; p < kPositionCount; ++p) {
        ASSERT_EQ(Engine().Tables().cacheFlags[p], 0) << "registration leaves the caches clean";
        for (int k = 0; k < kRingSets; ++k) ASSERT_FALSE(Engine().Sums().Ready(p, k)) << p;
    }
}

TEST_F(Registration, TheEnergiesAreTheNormsOfTheStoredDescriptors) {
    UseCameraWindow();
    SetWideFrame(Working(), 1, BoundRect::FromCorners(110, 40, 190, 80));
    engine.RegisterTemplate(1);

    const InspectionSlot& t = WorkingTemplate();
    for (int square = 0; square < 2; ++square) {
        // The sum is not reset between sets, so the energy of set 1 is the norm over sets 0 and 1
        // together; this is why energies never shrink from set to set.
        long double sum = 0;
        for (int s = 0; s <= 1; ++s) {
            for (int d = 0; d < kDirectionBins; ++d)
                for (int r = 10 * s + 2; r <= 10 * s + 10; r += 2)
                    sum += static_cast<long double>(t.descriptors[square][d][r]) * t.descriptors[square][d][r];
            // Summed in long double and compared exactly after the square root is rounded to
            // double.
            EXPECT_EQ(t.descriptorEnergy[5 * square + s], static_cast<double>(std::sqrt(sum)));
        }
    }
}

TEST_F(Registration, APictureOfExactly320x240IsUsedWhole) {
    UseCameraWindow();
    // 50..369 by 60..299 is exactly 320 by 240.
    Working().referenceWindow = BoundRect::FromCorners(50, 60, 369, 299);
    const BoundRect frame = BoundRect::FromCorners(110, 40, 190, 80);
    SetWideFrame(Working(), 1, frame);

    engine.RegisterTemplate(1);

    // The first template pixel is the source pixel at the frame corner, so the picture was read
    // without resampling.
    EXPECT_EQ(WorkingTemplate().templatePixels[0], RedAt(Engine().Picture().source, frame.X1, frame.Y1));
    EXPECT_EQ(Engine().Slots().savedReferenceWindows[1], Working().referenceWindow);
}

TEST_F(Registration, ABarcodeSlotOnlySavesItsWindowAndPreparesTheDecoder) {
    Working().slotKind = kBarcodeSlot;
    Working().sizeClass = 1;
    Working().referenceWindow = BoundRect::FromCorners(10, 20, 329, 259);
    MarkTemplateUntouched();
    // Marks one gray raster cell, so any preprocessing of a picture would show as a changed value.
    Engine().Rasters().gray(5, 5) = 123;
    // A missing file throws elsewhere, so passing here shows a barcode slot reads no picture.
    Engine().Picture().registrationFile = "no such file";  // never read

    engine.RegisterTemplate(1);
    Code39Reader* decoder = engine.Decoder();
    // Registering a second time must reuse the decoder created by the first call.
    engine.RegisterTemplate(1);

    EXPECT_EQ(Engine().Slots().savedReferenceWindows[1], Working().referenceWindow);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(engine.Decoder(), decoder) << "the decoder is created once";
    const InspectionSlot& t = WorkingTemplate();
    EXPECT_EQ(t.descriptorEnergy[0], kUntouched);
    EXPECT_EQ(t.descriptors[0][0][2], kUntouchedCell);
    EXPECT_EQ(t.templatePixels[0], kUntouchedCell);
    EXPECT_EQ(Engine().Rasters().gray(5, 5), 123);
}

TEST_F(Registration, AnIndexOutsideTheSlotsInUseChangesNothing) {
    UseCameraWindow();
    SetWideFrame(Working(), 1, BoundRect::FromCorners(110, 40, 190, 80));
    // Current slot and size class are set to values that any change would overwrite.
    Engine().currentSlot_ = 1;
    Engine().sizeClass_ = 3;
    MarkTemplateUntouched();
    for (const int32_t index : {2, -1}) {
        engine.RegisterTemplate(index);
        EXPECT_EQ(engine.Inspect(index), 0);
        EXPECT_EQ(Engine().CurrentSlot(), 1);
        EXPECT_EQ(Engine().CurrentSizeClass(), 3);
        EXPECT_EQ(WorkingTemplate().descriptorEnergy[0], kUntouched);
        EXPECT_EQ(Working().verdict, 0);
        // Slot 1 still has no saved window, because neither out-of-range call saved one.
        EXPECT_EQ(Engine().Slots().savedReferenceWindows[1], BoundRect{});
    }
}

TEST_F(Registration, ASlotWithoutSizeTablesRegistersNothing) {
    UseCameraWindow();
    SetWideFrame(Working(), 1, BoundRect::FromCorners(110, 40, 190, 80));
    // Class 5 has no size tables, so registration writes nothing and inspection returns 0.
    Working().sizeClass = 5;
    MarkTemplateUntouched();
    engine.RegisterTemplate(1);
    EXPECT_EQ(WorkingTemplate().descriptorEnergy[0], kUntouched);
    EXPECT_EQ(engine.Inspect(1), 0);
}

TEST_F(Registration, WithoutAPictureReaderRegistrationFailsClearly) {
    // This engine is built outside the fixture and only has its session state reset, so
    // registration has nothing to read picture.bmp with and throws.
    InspectionEngine bare;
    ResetSessionState(bare);
    SetWideFrame(bare.Slots().Working()->record, 1, BoundRect::FromCorners(110, 40, 190, 80));
    bare.Picture().registrationFile = "picture.bmp";
    EXPECT_THROW(bare.RegisterTemplate(1), Error);
}

TEST_F(Registration, AnUnreadableFileKeepsTheEarlierTemplate) {
    SetWideFrame(Working(), 1, BoundRect::FromCorners(110, 40, 190, 80));
    MarkTemplateUntouched();
    Engine().Picture().registrationFile = PhotoPath("missing.bmp");
    EXPECT_THROW(engine.RegisterTemplate(1), PictureError);
    // The energy keeps its sentinel, so the picture is read before any part of the template is
    // written.
    EXPECT_EQ(WorkingTemplate().descriptorEnergy[0], kUntouched);
}

// A frame whose template box reaches past the left edge of the raster: the window accepts it.
// Its first square's top-left lies off the raster; ring pixels off the raster vote nothing.
TEST_F(Registration, ATemplateBoxPastTheEdgeRegistersWithinTheBuffers) {
    UseCameraWindow();
    SetInspectFrame(Engine(), {10, 10}, LimitFramePoint({10, 10}, {60, 40}));
    // The press at (10, 10) and the release at (60, 40) are stored as (9, 9)-(61, 41), and the
    // descriptor area then starts at x = -5.
    ASSERT_EQ(Working().inspectionFrame, BoundRect::FromCorners(9, 9, 61, 41));
    ASSERT_EQ(Working().descriptorArea.X1, -5);
    Working().registrationState = 3;
    Working().smoothingDivisor = 42;

    engine.RegisterTemplate(1);

    const InspectionSlot& t = WorkingTemplate();
    // Entries 0 and 5 are set 0 of the first and second squares, and both get votes although part
    // of the box is off the raster.
    EXPECT_GT(t.descriptorEnergy[0], 0.0);
    EXPECT_GT(t.descriptorEnergy[5], 0.0);

    // Inspected as the window would, it ends with a verdict and no access outside a buffer.
    Working().thresholds = {0.6, 0.45, 0.5, 0};
    const int32_t code = engine.Inspect(1);
    // Codes 1 and 2 are the two verdicts; any other code means the inspection stopped early.
    EXPECT_TRUE(code == 1 || code == 2);
}

// Both squares of a wide box above the raster keep separate histograms.
TEST_F(Registration, TwoSquaresOffTheRasterDoNotShareVotes) {
    UseCameraWindow();
    const BoundRect frame = BoundRect::FromCorners(100, 0, 160, 8);
    SetWideFrame(Working(), 1, frame);
    // The descriptor area begins above row 0.
    ASSERT_LT(Working().descriptorArea.Y1, 0);

    engine.RegisterTemplate(1);
    const InspectionSlot& t = WorkingTemplate();
    const BoundRect box = Working().descriptorArea;
    // Rebuilds the work rasters for the slot, and class 1 is selected so CastRingVotes uses the
    // registered ring sets.
    engine.Preprocess(Working());
    Engine().sizeClass_ = 1;
    VoteHistogram hist{};
    // box.X2 - 40 is where the second square starts, and a fresh histogram holds its votes only;
    // the square root of the returned sum is then its set-0 energy.
    const double alone = std::sqrt(static_cast<long double>(engine.CastRingVotes(box.X2 - 40, box.Y1, 0, hist)));
    EXPECT_EQ(t.descriptorEnergy[5], alone);
    EXPECT_NE(t.descriptorEnergy[0], t.descriptorEnergy[5]);
}

// 640 x 480, reference window at (100, 50), 160 x 120 in the view, size class 2.
TEST_F(Registration, OverviewSlotMapsTheReferenceWindowIntoTheReducedPicture) {
    Engine().Picture().sourceWidth = 640;
    Engine().Picture().sourceHeight = 480;
    // The view window is 160 by 120.
    Engine().Picture().viewWindow = BoundRect::FromCorners(50, 25, 209, 144);
    Engine().sizeClass_ = 2;
    SlotRecord r;
    r.referenceWindow = BoundRect::FromCorners(100, 50, 419, 289);
    engine.PlaceOverviewRectangles(r);
    EXPECT_EQ(Engine().Picture().scaleX, 0.25);
    EXPECT_EQ(Engine().Picture().scaleY, 0.25);
    // At scale 0.25 the 320 by 240 window at (100, 50) becomes 80 by 60 starting at (25, 13), with
    // 12.5 becoming 13.
    EXPECT_EQ(r.inspectionFrame, BoundRect::FromCorners(25, 13, 104, 72));
    // The reference window becomes the whole 320 by 240 reduced picture.
    EXPECT_EQ(r.referenceWindow, BoundRect::FromCorners(0, 0, 319, 239));
    // The search area is the 160 by 120 view inset by 2 on each side.
    EXPECT_EQ(r.searchArea, BoundRect::FromCorners(2, 2, 157, 117));
    EXPECT_EQ(r.descriptorArea, BoundRect::FromCorners(5, 14, 125, 74));  // centre (65, 43)
}

// 1600 x 1200: the scale is 0.2, below 0.25, and the reference window maps to 64 x 48.
TEST_F(Registration, OverviewOfALargePictureUsesTheSmallerScale) {
    Engine().Picture().sourceWidth = 1600;
    Engine().Picture().sourceHeight = 1200;
    Engine().Picture().viewWindow = BoundRect::FromCorners(0, 0, 199, 149);  // room around the mapped frame
    Engine().sizeClass_ = 1;
    SlotRecord r;
    r.referenceWindow = BoundRect::FromCorners(400, 300, 719, 539);
    engine.PlaceOverviewRectangles(r);
    EXPECT_EQ(Engine().Picture().scaleX, 0.2);
    EXPECT_EQ(Engine().Picture().scaleY, 0.2);
    // The window at (400, 300) times 0.2 starts at (80, 60) and spans 64 by 48.
    EXPECT_EQ(r.inspectionFrame, BoundRect::FromCorners(80, 60, 143, 107));
}

TEST_F(Registration, AnOverviewSlotOnANarrowPictureIsWithdrawn) {
    Bitmap24 picture(320, 480, kWhite);
    Pictures().Put("narrow", picture);
    Engine().Picture().registrationFile = "narrow";
    Engine().Picture().sourceWidth = 320;
    Engine().Picture().sourceHeight = 480;
    // Slot 0 is the overview slot here; it is marked registered with class 1 so that the test can
    // see it withdrawn.
    Engine().Slots().entries[0]->record.registrationState = 3;
    Engine().Slots().entries[0]->record.sizeClass = 1;
    Engine().Slots().entries[0]->record.referenceWindow = BoundRect::FromCorners(0, 100, 319, 339);
    // A marker window that must survive, showing that the withdrawal saves nothing.
    Engine().Slots().savedReferenceWindows[0] = BoundRect::FromCorners(1, 2, 3, 4);

    engine.RegisterTemplate(0);

    const SlotRecord& r = Engine().Slots().entries[0]->record;
    EXPECT_EQ(r.registrationState, 0);
    EXPECT_EQ(r.referenceWindow, BoundRect{});
    EXPECT_EQ(r.searchArea, BoundRect{});
    EXPECT_EQ(r.descriptorArea, BoundRect{});
    EXPECT_EQ(r.inspectionFrame, BoundRect{});
    EXPECT_EQ(Engine().Slots().savedReferenceWindows[0], BoundRect::FromCorners(1, 2, 3, 4));
}

// A template box with a corner at either end of the integer range is refused before anything
// changes; the window arithmetic of its squares would overflow.
TEST_F(Registration, ATemplateBoxFarOffTheRasterIsRefusedUntouched) {
    for (const auto& [x1, x2] : {std::pair{INT32_MIN + 5, 150}, {100, INT32_MAX - 5}}) {
        UseCameraWindow();
        SetWideFrame(Working(), 1, BoundRect::FromCorners(110, 40, 190, 80));
        Working().descriptorArea.X1 = x1;
        Working().descriptorArea.X2 = x2;
        // A copy of the template, so the test can compare it after the refused call.
        const InspectionSlot before = WorkingTemplate();
        EXPECT_THROW(engine.RegisterTemplate(1), Error) << x1 << " " << x2;
        EXPECT_EQ(WorkingTemplate().descriptorEnergy, before.descriptorEnergy);
        EXPECT_EQ(WorkingTemplate().templatePixelCount, before.templatePixelCount);
    }
}

}  // namespace
}  // namespace kensa::test
