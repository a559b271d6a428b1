#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>

#include "EngineTestSupport.h"
#include "barcode/BarCodeDecode39U.h"
#include "bitmap/Errors.h"
#include "imaging/OperatorLogic.h"

namespace kensa::test {
namespace {

constexpr double kUntouched = -1.0;
constexpr int32_t kUntouchedCell = -7;

class Registration : public EngineFixture {
protected:
    void MarkTemplateUntouched() {
        TImgPrcData& t = WorkingTemplate();
        t.tmSum.fill(kUntouched);
        for (auto& plane : t.tmHst)
            for (auto& bin : plane)
                for (auto& cell : bin) cell = kUntouchedCell;
        t.tmSrc[0] = kUntouchedCell;
    }
};

TEST_F(Registration, TwoPixelFrameGivesTheWorkedStatistics) {
    Bitmap24 picture(320, 240, kBlack);
    picture.SetPixel(100, 100, TTriple{0, 0, 10});
    picture.SetPixel(101, 100, TTriple{0, 0, 20});
    Pictures().Put("two-pixels", picture);
    RegFileName = "two-pixels";
    SrcWidth = 320;
    SrcHeight = 240;
    SetWideFrame(Working(), 1, TBoundRect::FromCorners(100, 100, 101, 100));

    engine.TemplateCreate(1);

    const TImgPrcData& t = WorkingTemplate();
    EXPECT_EQ(t.tmSrcC, 2);
    EXPECT_EQ(t.tmSrc[0], 10);
    EXPECT_EQ(t.tmSrc[1], 20);
    EXPECT_EQ(t.tmST1, 30.0);
    EXPECT_EQ(t.tmST2, 10.0);
}

TEST_F(Registration, TemplatePixelsRunRowByRowOverTheFrame) {
    UseCameraWindow();
    const TBoundRect frame = TBoundRect::FromCorners(101, 40, 161, 71);  // 61 x 32
    SetWideFrame(Working(), 1, frame);

    engine.TemplateCreate(1);

    const TImgPrcData& t = WorkingTemplate();
    ASSERT_EQ(t.tmSrcC, frame.W * frame.H);
    EXPECT_EQ(t.tmSrc[frame.W], RedAt(bmpSource, frame.X1, frame.Y1 + 1)) << "second row starts at W";
    for (int32_t i = 0; i < t.tmSrcC; ++i)
        ASSERT_EQ(t.tmSrc[i], RedAt(bmpSource, frame.X1 + i % frame.W, frame.Y1 + i / frame.W)) << i;
}

TEST_F(Registration, EnergiesGrowWithTheRingSetsAndOnlyTheClassRadiiAreWritten) {
    UseCameraWindow();
    SetWideFrame(Working(), 2, TBoundRect::FromCorners(90, 40, 210, 100));
    MarkTemplateUntouched();

    engine.TemplateCreate(1);

    const TImgPrcData& t = WorkingTemplate();
    for (int square = 0; square < 2; ++square) {
        const int base = 5 * square;
        EXPECT_GT(t.tmSum[base], 0.0);
        EXPECT_LE(t.tmSum[base], t.tmSum[base + 1]);
        EXPECT_LE(t.tmSum[base + 1], t.tmSum[base + 2]);
        EXPECT_EQ(t.tmSum[base + 3], kUntouched) << "sets beyond the class keep their values";
        EXPECT_EQ(t.tmSum[base + 4], kUntouched);
        for (int d = 0; d < kDirectionBins; ++d)
            for (int r = 0; r < kRadiusColumns; ++r) {
                const bool written = r >= 2 && r <= 30 && r % 2 == 0;
                ASSERT_EQ(t.tmHst[square][d][r] != kUntouchedCell, written) << d << " " << r;
            }
    }
    for (int p = 0; p < kPositionCount; ++p) {
        ASSERT_EQ(CacheFlags[p], 0) << "registration leaves the caches clean";
        ASSERT_EQ(SetSumsReady[p], 0) << p;
    }
}

TEST_F(Registration, TheEnergiesAreTheNormsOfTheStoredDescriptors) {
    UseCameraWindow();
    SetWideFrame(Working(), 1, TBoundRect::FromCorners(110, 40, 190, 80));
    engine.TemplateCreate(1);

    const TImgPrcData& t = WorkingTemplate();
    for (int square = 0; square < 2; ++square) {
        long double sum = 0;
        for (int s = 0; s <= 1; ++s) {
            for (int d = 0; d < kDirectionBins; ++d)
                for (int r = 10 * s + 2; r <= 10 * s + 10; r += 2)
                    sum += static_cast<long double>(t.tmHst[square][d][r]) * t.tmHst[square][d][r];
            EXPECT_EQ(t.tmSum[5 * square + s], static_cast<double>(std::sqrt(sum)));
        }
    }
}

TEST_F(Registration, APictureOfExactly320x240IsUsedWhole) {
    UseCameraWindow();
    Working().rctSize = TBoundRect::FromCorners(50, 60, 369, 299);
    const TBoundRect frame = TBoundRect::FromCorners(110, 40, 190, 80);
    SetWideFrame(Working(), 1, frame);

    engine.TemplateCreate(1);

    EXPECT_EQ(WorkingTemplate().tmSrc[0], RedAt(bmpSource, frame.X1, frame.Y1));
    EXPECT_EQ(RefRects[1], Working().rctSize);
}

TEST_F(Registration, ABarcodeSlotOnlySavesItsWindowAndPreparesTheDecoder) {
    Working().Process = kProcessBarcode;
    Working().tmNo = 1;
    Working().rctSize = TBoundRect::FromCorners(10, 20, 329, 259);
    MarkTemplateUntouched();
    imgGray(5, 5) = 123;
    RegFileName = "no such file";  // never read

    engine.TemplateCreate(1);
    TDeCode39* decoder = engine.DeCode39();
    engine.TemplateCreate(1);

    EXPECT_EQ(RefRects[1], Working().rctSize);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(engine.DeCode39(), decoder) << "the decoder is created once";
    const TImgPrcData& t = WorkingTemplate();
    EXPECT_EQ(t.tmSum[0], kUntouched);
    EXPECT_EQ(t.tmHst[0][0][2], kUntouchedCell);
    EXPECT_EQ(t.tmSrc[0], kUntouchedCell);
    EXPECT_EQ(imgGray(5, 5), 123);
}

TEST_F(Registration, AnIndexOutsideTheSlotsInUseChangesNothing) {
    UseCameraWindow();
    SetWideFrame(Working(), 1, TBoundRect::FromCorners(110, 40, 190, 80));
    CurNum = 1;
    SizeClass = 3;
    MarkTemplateUntouched();
    for (const int32_t index : {2, -1}) {
        engine.TemplateCreate(index);
        EXPECT_EQ(engine.ImagingProcessing(index), 0);
        EXPECT_EQ(CurNum, 1);
        EXPECT_EQ(SizeClass, 3);
        EXPECT_EQ(WorkingTemplate().tmSum[0], kUntouched);
        EXPECT_EQ(Working().Jude, 0);
        EXPECT_EQ(RefRects[1], TBoundRect{});
    }
}

TEST_F(Registration, ASlotWithoutSizeTablesRegistersNothing) {
    UseCameraWindow();
    SetWideFrame(Working(), 1, TBoundRect::FromCorners(110, 40, 190, 80));
    Working().tmNo = 5;
    MarkTemplateUntouched();
    engine.TemplateCreate(1);
    EXPECT_EQ(WorkingTemplate().tmSum[0], kUntouched);
    EXPECT_EQ(engine.ImagingProcessing(1), 0);
}

TEST_F(Registration, WithoutAPictureReaderRegistrationFailsClearly) {
    TImageProcess bare;
    SetWideFrame(Working(), 1, TBoundRect::FromCorners(110, 40, 190, 80));
    RegFileName = "picture.bmp";
    EXPECT_THROW(bare.TemplateCreate(1), KensaError);
}

TEST_F(Registration, AnUnreadableFileKeepsTheEarlierTemplate) {
    SetWideFrame(Working(), 1, TBoundRect::FromCorners(110, 40, 190, 80));
    MarkTemplateUntouched();
    RegFileName = PhotoPath("missing.bmp");
    EXPECT_THROW(engine.TemplateCreate(1), PictureError);
    EXPECT_EQ(WorkingTemplate().tmSum[0], kUntouched);
}

// A frame whose template box reaches past the left edge of the raster: the window accepts it.
// Its first square's top-left lies off the raster; ring pixels off the raster vote nothing.
TEST_F(Registration, ATemplateBoxPastTheEdgeRegistersWithinTheBuffers) {
    UseCameraWindow();
    SetInspectFrame({10, 10}, LimitFramePoint({10, 10}, {60, 40}));
    ASSERT_EQ(Working().rctResave, TBoundRect::FromCorners(9, 9, 61, 41));
    ASSERT_EQ(Working().rctProc.X1, -5);
    Working().Mode = 3;
    Working().Noise = 42;

    engine.TemplateCreate(1);

    const TImgPrcData& t = WorkingTemplate();
    EXPECT_GT(t.tmSum[0], 0.0);
    EXPECT_GT(t.tmSum[5], 0.0);

    // Inspected as the window would, it ends with a verdict and no access outside a buffer.
    Working().Compare = {0.6, 0.45, 0.5, 0};
    const int32_t code = engine.ImagingProcessing(1);
    EXPECT_TRUE(code == 1 || code == 2);
}

// Both squares of a wide box above the raster keep separate histograms.
TEST_F(Registration, TwoSquaresOffTheRasterDoNotShareVotes) {
    UseCameraWindow();
    const TBoundRect frame = TBoundRect::FromCorners(100, 0, 160, 8);
    SetWideFrame(Working(), 1, frame);
    ASSERT_LT(Working().rctProc.Y1, 0);

    engine.TemplateCreate(1);
    const TImgPrcData& t = WorkingTemplate();
    const TBoundRect box = Working().rctProc;
    engine.prcPreprocess(Working());
    SizeClass = 1;
    VoteHistogram hist{};
    const double alone = std::sqrt(static_cast<long double>(engine.fncRingVote(box.X2 - 40, box.Y1, 0, hist)));
    EXPECT_EQ(t.tmSum[5], alone);
    EXPECT_NE(t.tmSum[0], t.tmSum[5]);
}

// 640 x 480, reference window at (100, 50), 160 x 120 in the view, size class 2.
TEST_F(Registration, OverviewSlotMapsTheReferenceWindowIntoTheReducedPicture) {
    SrcWidth = 640;
    SrcHeight = 480;
    rctView = TBoundRect::FromCorners(50, 25, 209, 144);
    SizeClass = 2;
    TImageData r;
    r.rctSize = TBoundRect::FromCorners(100, 50, 419, 289);
    engine.prcTempStd(&r);
    EXPECT_EQ(ScaleX, 0.25);
    EXPECT_EQ(ScaleY, 0.25);
    EXPECT_EQ(r.rctResave, TBoundRect::FromCorners(25, 13, 104, 72));
    EXPECT_EQ(r.rctSize, TBoundRect::FromCorners(0, 0, 319, 239));
    EXPECT_EQ(r.rctSearch, TBoundRect::FromCorners(2, 2, 157, 117));
    EXPECT_EQ(r.rctProc, TBoundRect::FromCorners(5, 14, 125, 74));  // centre (65, 43)
}

// 1600 x 1200: the scale is 0.2, below 0.25, and the reference window maps to 64 x 48.
TEST_F(Registration, OverviewOfALargePictureUsesTheSmallerScale) {
    SrcWidth = 1600;
    SrcHeight = 1200;
    rctView = TBoundRect::FromCorners(0, 0, 199, 149);  // room around the mapped frame
    SizeClass = 1;
    TImageData r;
    r.rctSize = TBoundRect::FromCorners(400, 300, 719, 539);
    engine.prcTempStd(&r);
    EXPECT_EQ(ScaleX, 0.2);
    EXPECT_EQ(ScaleY, 0.2);
    EXPECT_EQ(r.rctResave, TBoundRect::FromCorners(80, 60, 143, 107));
}

TEST_F(Registration, AnOverviewSlotOnANarrowPictureIsWithdrawn) {
    Bitmap24 picture(320, 480, kWhite);
    Pictures().Put("narrow", picture);
    RegFileName = "narrow";
    SrcWidth = 320;
    SrcHeight = 480;
    PrcData[0]->rcdIdat.Mode = 3;
    PrcData[0]->rcdIdat.tmNo = 1;
    PrcData[0]->rcdIdat.rctSize = TBoundRect::FromCorners(0, 100, 319, 339);
    RefRects[0] = TBoundRect::FromCorners(1, 2, 3, 4);

    engine.TemplateCreate(0);

    const TImageData& r = PrcData[0]->rcdIdat;
    EXPECT_EQ(r.Mode, 0);
    EXPECT_EQ(r.rctSize, TBoundRect{});
    EXPECT_EQ(r.rctSearch, TBoundRect{});
    EXPECT_EQ(r.rctProc, TBoundRect{});
    EXPECT_EQ(r.rctResave, TBoundRect{});
    EXPECT_EQ(RefRects[0], TBoundRect::FromCorners(1, 2, 3, 4));
}

// A template box with a corner at either end of the integer range is refused before anything
// changes; the window arithmetic of its squares would overflow.
TEST_F(Registration, ATemplateBoxFarOffTheRasterIsRefusedUntouched) {
    for (const auto& [x1, x2] : {std::pair{INT32_MIN + 5, 150}, {100, INT32_MAX - 5}}) {
        UseCameraWindow();
        SetWideFrame(Working(), 1, TBoundRect::FromCorners(110, 40, 190, 80));
        Working().rctProc.X1 = x1;
        Working().rctProc.X2 = x2;
        const TImgPrcData before = WorkingTemplate();
        EXPECT_THROW(engine.TemplateCreate(1), KensaError) << x1 << " " << x2;
        EXPECT_EQ(WorkingTemplate().tmSum, before.tmSum);
        EXPECT_EQ(WorkingTemplate().tmSrcC, before.tmSrcC);
    }
}

}  // namespace
}  // namespace kensa::test
