/*
 * Exercises preprocessing: gray conversion from the working bitmap, smoothing into the smoothed
 * raster, and the gradient computed from it. Preprocess runs these steps from a SlotRecord, and
 * the steps are also called one by one. Before each test the fixture sizes the shared engine's
 * working bitmap to kWorkWidth × kWorkHeight in black; the rasters are not reset, so tests that
 * need a known start fill them first. Results are checked against worked numbers, against a
 * hand-run in-place loop and against each other. Bad settings or regions must raise an Error whose
 * message names the offending input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "ImagingTestSupport.h"
#include <kensa/Errors.h>

namespace kensa {
namespace {

// The region Preprocess works on; as the uniform white test shows, smoothed cells outside it keep
// the gray values.
constexpr int kRegionFirst = 2;
constexpr int kRegionLastX = 317;
constexpr int kRegionLastY = 237;
constexpr Point kRegion1{kRegionFirst, kRegionFirst};
constexpr Point kRegion2{kRegionLastX, kRegionLastY};

bool InWorkRegion(int x, int y) {
    return x >= kRegionFirst && x <= kRegionLastX && y >= kRegionFirst && y <= kRegionLastY;
}

void FillRaster(Raster& a, int32_t value) {
    for (auto& cell : a.v) cell = value;
}

// Positional arguments go straight into the record's fields; the default threshold of 0 keeps
// every gradient, as the threshold test shows.
SlotRecord Settings(int gray, int soft, int noise, int emboth = 0) {
    SlotRecord r;
    r.grayConversion = gray;
    r.smoothing = soft;
    r.smoothingDivisor = noise;
    r.gradientThreshold = emboth;
    return r;
}

class PreprocessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::BuildTablesOnce(); }
    void SetUp() override { test::Engine().Picture().work.SetSize(kWorkWidth, kWorkHeight, kBlack); }

    // Red channel by column: `left` before `edgeColumn`, `right` from it on.
    static void PaintVerticalEdge(int edgeColumn, uint8_t left, uint8_t right) {
        for (int y = 0; y < kWorkHeight; ++y)
            for (int x = 0; x < kWorkWidth; ++x)
                test::Engine().Picture().work.SetPixel(x, y, Rgb{0, 0, x < edgeColumn ? left : right});
    }

    // Values wrap modulo 256 and leave no flat areas, so the number of smoothing passes shows in
    // the result.
    static void PaintTexture() {
        for (int y = 0; y < kWorkHeight; ++y)
            for (int x = 0; x < kWorkWidth; ++x)
                test::Engine().Picture().work.SetPixel(x, y, Rgb{0, 0, static_cast<uint8_t>((x * 37 + y * y * 11) % 256)});
    }

    // One engine shared by every test, so raster contents carry over from one test to the next.
    test::EngineProbe& engine = test::Engine();
};

// ---- Gray conversions ----------------------------------------------------------------------

TEST_F(PreprocessTest, GraySelectorChoosesTheConversion) {
    struct Case {
        Rgb pixel;
        int gray;
        int32_t expected;
    };
    // Rgb is built as {B, G, R}. Selector 0 takes R (255, 10) and selector 2 the mean: 255 / 3 =
    // 85 and (30 + 20 + 10) / 3 = 20. Selector 1 is a weighted sum giving 76 for pure red and 18
    // for the mixed pixel.
    const Rgb pureRed{0, 0, 255};
    const Rgb mixed{30, 20, 10};  // B 30, G 20, R 10
    const Case cases[] = {
        {pureRed, 0, 255}, {pureRed, 1, 76}, {pureRed, 2, 85},
        {mixed, 0, 10},    {mixed, 1, 18},   {mixed, 2, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Gray " << c.gray << ", R " << int{c.pixel.R});
        test::Engine().Picture().work.Fill(c.pixel);
        engine.Preprocess(Settings(c.gray, 1, 42));
        EXPECT_EQ(test::Engine().Rasters().gray(0, 0), c.expected);
        EXPECT_EQ(test::Engine().Rasters().gray(160, 120), c.expected);
        EXPECT_EQ(test::Engine().Rasters().gray(319, 239), c.expected);
    }
}

TEST_F(PreprocessTest, GrayConversionWritesTheRegionAtTheDestinationCorner) {
    // Each source pixel holds x + 3y, so any shifted copy would show.
    for (int y = 0; y < kWorkHeight; ++y)
        for (int x = 0; x < kWorkWidth; ++x)
            test::Engine().Picture().work.SetPixel(x, y, Rgb{0, 0, static_cast<uint8_t>(x + 3 * y)});
    constexpr int32_t kUntouched = -1;
    FillRaster(test::Engine().Rasters().gray, kUntouched);

    // Source corners are inclusive: (10, 20) to (12, 21) is 3 × 2 cells, written with the top-left
    // at (100, 50). The four checks around the block confirm nothing outside it changes.
    engine.GrayFromRed({10, 20}, {12, 21}, {100, 50});

    for (int dy = 0; dy <= 1; ++dy)
        for (int dx = 0; dx <= 2; ++dx)
            EXPECT_EQ(test::Engine().Rasters().gray(100 + dx, 50 + dy), test::Engine().Picture().work.Pixel(10 + dx, 20 + dy).R);
    EXPECT_EQ(test::Engine().Rasters().gray(99, 50), kUntouched);
    EXPECT_EQ(test::Engine().Rasters().gray(103, 50), kUntouched);
    EXPECT_EQ(test::Engine().Rasters().gray(100, 49), kUntouched);
    EXPECT_EQ(test::Engine().Rasters().gray(100, 52), kUntouched);
}

TEST_F(PreprocessTest, UnknownGraySelectorKeepsTheGrayRaster) {
    constexpr int32_t kEarlier = 7;
    FillRaster(test::Engine().Rasters().gray, kEarlier);
    test::Engine().Picture().work.Fill(kWhite);
    // Selector 3 is outside 0 to 2; Preprocess raises no error and leaves the gray raster as it
    // was filled.
    engine.Preprocess(Settings(3, 0, 42));
    for (int32_t cell : test::Engine().Rasters().gray.v) ASSERT_EQ(cell, kEarlier);
}

// ---- Smoothing and gradient ---------------------------------------------------------------

TEST_F(PreprocessTest, UniformWhiteWithFiveByFivePass) {
    test::Engine().Picture().work.Fill(kWhite);
    // Smoothing 0 runs the five-by-five pass with divisor 42: 255 × 27 / 42 = 163.9, truncated to
    // 163, with 27 the weight the small-divisor test's comment names.
    engine.Preprocess(Settings(0, 0, 42));

    for (int y = 0; y < kWorkHeight; ++y)
        for (int x = 0; x < kWorkWidth; ++x)
            ASSERT_EQ(test::Engine().Rasters().smoothed(x, y), InWorkRegion(x, y) ? 163 : 255) << x << ", " << y;

    // At the border the gradient sees 255 outside and 163 inside: (163 − 255) × 4 = −368 on the
    // left and top, +368 on the right and bottom. Corner rows and columns are left out because
    // both components are nonzero there.
    for (int y = kRegionFirst + 1; y < kRegionLastY; ++y) {
        EXPECT_EQ(test::Engine().Rasters().gradientX(kRegionFirst, y), -368) << "row " << y;
        EXPECT_EQ(test::Engine().Rasters().gradientX(kRegionLastX, y), 368) << "row " << y;
        EXPECT_EQ(test::Engine().Rasters().gradientY(kRegionFirst, y), 0) << "row " << y;
    }
    for (int x = kRegionFirst + 1; x < kRegionLastX; ++x) {
        EXPECT_EQ(test::Engine().Rasters().gradientY(x, kRegionFirst), -368) << "column " << x;
        EXPECT_EQ(test::Engine().Rasters().gradientY(x, kRegionLastY), 368) << "column " << x;
    }
    for (int y = kRegionFirst + 1; y < kRegionLastY; ++y)
        for (int x = kRegionFirst + 1; x < kRegionLastX; ++x)
            ASSERT_TRUE(test::Engine().Rasters().gradientX(x, y) == 0 && test::Engine().Rasters().gradientY(x, y) == 0) << x << ", " << y;
}

TEST_F(PreprocessTest, VerticalEdgeWithOneThreeByThreePass) {
    constexpr int kEdge = 160;
    PaintVerticalEdge(kEdge, 0, 100);
    // A divisor of 0 is accepted here, unlike with smoothing 0 in the bad-input test, so it is
    // only checked for the five-by-five pass.
    engine.Preprocess(Settings(0, 1, 0));

    for (int y = 1; y <= 238; ++y) {
        // (0 × 3 + 100 × 3) / 9 = 33 at column 159 and 600 / 9 = 66 at column 160. Rows 1 to 238
        // are written, one beyond the region on each side.
        ASSERT_EQ(test::Engine().Rasters().smoothed(kEdge - 1, y), 33) << "row " << y;
        ASSERT_EQ(test::Engine().Rasters().smoothed(kEdge, y), 66) << "row " << y;
    }
    // Smoothing spreads the edge by one column and the gradient reaches one further.
    for (int y = kRegionFirst; y <= kRegionLastY; ++y) {
        for (int x = kRegionFirst; x <= kRegionLastX; ++x) {
            const bool nextToEdge = x >= kEdge - 2 && x <= kEdge + 1;
            ASSERT_EQ(test::Engine().Rasters().gradientX(x, y) > 0, nextToEdge) << x << ", " << y;
            ASSERT_EQ(test::Engine().Rasters().gradientX(x, y) < 0, false) << x << ", " << y;
            ASSERT_EQ(test::Engine().Rasters().gradientY(x, y), 0) << x << ", " << y;
        }
    }
}

// Two probe pixels on a flat smoothed raster: A has (gx, gy) = (30, 40), length 50; B has
// (29, 39), length 48.6, rounded 49.
TEST_F(PreprocessTest, GradientBelowThresholdIsSuppressed) {
    // The gradient weights right-minus-left and below-minus-above by 1, 2, 1. A: gx = 2 × 15 = 30
    // and gy = 2 × 20 = 40. B: gx = 2 × 14 + 1 = 29 and gy = 2 × 19 + 1 = 39, with the lower-right
    // 1 counted in both. A gradient is kept when its rounded length is at least the threshold, so
    // 50 keeps A but drops B.
    struct Case {
        int threshold;
        bool keepsA, keepsB;
    };
    const Case cases[] = {{0, true, true}, {49, true, true}, {50, true, false}, {51, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold);
        FillRaster(test::Engine().Rasters().smoothed, 0);
        test::Engine().Rasters().smoothed(51, 50) = 15;
        test::Engine().Rasters().smoothed(50, 51) = 20;
        test::Engine().Rasters().smoothed(101, 50) = 14;
        test::Engine().Rasters().smoothed(101, 51) = 1;
        test::Engine().Rasters().smoothed(100, 51) = 19;

        engine.ComputeGradient(kRegion1, kRegion2, c.threshold);

        EXPECT_EQ(test::Engine().Rasters().gradientX(50, 50), c.keepsA ? 30 : 0);
        EXPECT_EQ(test::Engine().Rasters().gradientY(50, 50), c.keepsA ? 40 : 0);
        EXPECT_EQ(test::Engine().Rasters().gradientX(100, 50), c.keepsB ? 29 : 0);
        EXPECT_EQ(test::Engine().Rasters().gradientY(100, 50), c.keepsB ? 39 : 0);
    }
}

struct PreprocessResult {
    Raster smooth, gradX, gradY;
    bool operator==(const PreprocessResult& o) const {
        // Compares the raw bytes of all three rasters in one call; results live on the heap
        // through TakeResult.
        return std::memcmp(this, &o, sizeof(*this)) == 0;
    }
};

std::unique_ptr<PreprocessResult> TakeResult() {
    auto result = std::make_unique<PreprocessResult>();
    result->smooth = test::Engine().Rasters().smoothed;
    result->gradX = test::Engine().Rasters().gradientX;
    result->gradY = test::Engine().Rasters().gradientY;
    return result;
}

TEST_F(PreprocessTest, MoreThanThreePassesActAsThree) {
    PaintTexture();
    engine.Preprocess(Settings(0, 3, 0));
    const auto three = TakeResult();
    engine.Preprocess(Settings(0, 5, 0));
    const auto five = TakeResult();
    engine.Preprocess(Settings(0, 1, 0));
    const auto one = TakeResult();

    // Five passes must match three byte for byte, while one pass differs, which shows the texture
    // is sensitive to the pass count.
    EXPECT_TRUE(*five == *three);
    EXPECT_FALSE(*one == *three);
}

// The five-by-five sum of levels up to 255 divided by less than 27 exceeds 255; the gradient
// components are then held at the table limits.
TEST_F(PreprocessTest, SmallNoiseDivisorKeepsGradientsInsideTheTables) {
    PaintVerticalEdge(160, 0, 255);
    // With divisor 1, smoothed values reach far beyond 255. The gradient across the edge would
    // then leave the polar tables' range unless held at ±kGradientLimit, which it reaches exactly
    // at column 160.
    engine.Preprocess(Settings(0, 0, 1));
    for (int y = kRegionFirst; y <= kRegionLastY; ++y) {
        for (int x = kRegionFirst; x <= kRegionLastX; ++x) {
            ASSERT_LE(std::abs(test::Engine().Rasters().gradientX(x, y)), kGradientLimit) << x << ", " << y;
            ASSERT_LE(std::abs(test::Engine().Rasters().gradientY(x, y)), kGradientLimit) << x << ", " << y;
        }
    }
    EXPECT_EQ(test::Engine().Rasters().gradientX(160, 120), kGradientLimit);
}

// Smoothing a raster into itself reads, for each cell, the cells already smoothed: row by row,
// left to right, as a plain loop over the raster does.
TEST_F(PreprocessTest, SmoothingInPlaceReadsTheCellsAlreadySmoothed) {
    // gradientX serves as a scratch raster, zeroed so that cells outside the 20 × 20 patch are
    // known.
    Raster& raster = test::Engine().Rasters().gradientX;
    FillRaster(raster, 0);
    for (int x = 40; x < 60; ++x)
        for (int y = 40; y < 60; ++y) raster(x, y) = (x * 37 + y * 11) % 200;
    auto expected = std::make_unique<Raster>(raster);
    // The expected pass covers 44 to 56, one cell past each corner handed to Smooth3x3, and
    // updates in place, so later cells read earlier results; integer division truncates.
    for (int y = 44; y <= 56; ++y)
        for (int x = 44; x <= 56; ++x) {
            int32_t sum = 0;
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j) sum += (*expected)(x + i, y + j);
            (*expected)(x, y) = sum / 9;
        }
    engine.Smooth3x3({45, 45}, {55, 55}, &raster, &raster);
    EXPECT_EQ(std::memcmp(raster.v, expected->v, sizeof raster.v), 0);
}

TEST_F(PreprocessTest, EmptyRegionChangesNothing) {
    constexpr int32_t kEarlier = 5;
    FillRaster(test::Engine().Rasters().gradientX, 1);
    FillRaster(test::Engine().Rasters().smoothed, kEarlier);
    // Each call's first corner lies beyond its second on one axis (x 20 to 19 or y 20 to 19), so
    // neither covers any cell.
    engine.Smooth3x3({20, 20}, {19, 30}, &test::Engine().Rasters().gradientX, &test::Engine().Rasters().smoothed);
    engine.Smooth5x5({20, 20}, {30, 19}, 0);
    for (int32_t cell : test::Engine().Rasters().smoothed.v) ASSERT_EQ(cell, kEarlier);
}

// ---- Bad input -----------------------------------------------------------------------------

void ExpectErrorNaming(const std::function<void()>& call, const std::string& named) {
    // Passes only if the call throws Error with the given text in what(); a normal return is a
    // failure.
    try {
        call();
        ADD_FAILURE() << "no error; expected one naming " << named;
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
    }
}

TEST_F(PreprocessTest, BadInputIsReportedNotReadOutsideTheBuffers) {
    // Noise divisors of 0 and below are refused for the five-by-five pass (smoothing 0).
    ExpectErrorNaming([&] { engine.Preprocess(Settings(0, 0, 0)); }, "Noise");
    ExpectErrorNaming([&] { engine.Preprocess(Settings(0, 0, -42)); }, "Noise");
    // Regions too close to the border for the kernel, or reaching past the bitmap or destination,
    // are refused before any cell is read.
    ExpectErrorNaming([&] { engine.Smooth3x3({1, 2}, {10, 10}, &test::Engine().Rasters().gradientX, &test::Engine().Rasters().smoothed); },
                      "raster");
    ExpectErrorNaming([&] { engine.Smooth5x5({2, 2}, {319, 237}, 42); }, "raster");
    ExpectErrorNaming([&] { engine.ComputeGradient({0, 2}, {10, 10}, 0); }, "raster");
    ExpectErrorNaming([&] { engine.GrayFromLuma({0, 0}, {320, 239}, {0, 0}); }, "working bitmap");
    ExpectErrorNaming([&] { engine.GrayFromMean({0, 0}, {10, 10}, {315, 0}); },
                      "destination");
}

TEST_F(PreprocessTest, WorkingBitmapOfAnotherSizeIsRefused) {
    // The new size lasts for this test only, because SetUp resizes the bitmap before the next one.
    test::Engine().Picture().work.SetSize(100, 80);
    ExpectErrorNaming([&] { engine.Preprocess(Settings(0, 0, 42)); }, "100 x 80");
    ExpectErrorNaming([&] { engine.GrayFromRed({0, 0}, {5, 5}, {0, 0}); }, "100 x 80");
}

}  // namespace
}  // namespace kensa
