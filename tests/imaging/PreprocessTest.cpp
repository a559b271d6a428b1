#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "ImagingTestSupport.h"
#include "bitmap/Errors.h"

namespace kensa {
namespace {

constexpr int kRegionFirst = 2;
constexpr int kRegionLastX = 317;
constexpr int kRegionLastY = 237;
constexpr TPoint kRegion1{kRegionFirst, kRegionFirst};
constexpr TPoint kRegion2{kRegionLastX, kRegionLastY};

bool InWorkRegion(int x, int y) {
    return x >= kRegionFirst && x <= kRegionLastX && y >= kRegionFirst && y <= kRegionLastY;
}

void FillRaster(TImgAry& a, int32_t value) {
    for (auto& cell : a.v) cell = value;
}

TImageData Settings(int gray, int soft, int noise, int emboth = 0) {
    TImageData r;
    r.Gray = gray;
    r.Soft = soft;
    r.Noise = noise;
    r.Emboth = emboth;
    return r;
}

class PreprocessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::BuildTablesOnce(); }
    void SetUp() override { bmpWork.SetSize(kWorkWidth, kWorkHeight, kBlack); }

    // Red channel by column: `left` before `edgeColumn`, `right` from it on.
    static void PaintVerticalEdge(int edgeColumn, uint8_t left, uint8_t right) {
        for (int y = 0; y < kWorkHeight; ++y)
            for (int x = 0; x < kWorkWidth; ++x)
                bmpWork.SetPixel(x, y, TTriple{0, 0, x < edgeColumn ? left : right});
    }

    static void PaintTexture() {
        for (int y = 0; y < kWorkHeight; ++y)
            for (int x = 0; x < kWorkWidth; ++x)
                bmpWork.SetPixel(x, y, TTriple{0, 0, static_cast<uint8_t>((x * 37 + y * y * 11) % 256)});
    }

    test::EngineProbe& engine = test::Engine();
};

// ---- Gray conversions ----------------------------------------------------------------------

TEST_F(PreprocessTest, GraySelectorChoosesTheConversion) {
    struct Case {
        TTriple pixel;
        int gray;
        int32_t expected;
    };
    const TTriple pureRed{0, 0, 255};
    const TTriple mixed{30, 20, 10};  // B 30, G 20, R 10
    const Case cases[] = {
        {pureRed, 0, 255}, {pureRed, 1, 76}, {pureRed, 2, 85},
        {mixed, 0, 10},    {mixed, 1, 18},   {mixed, 2, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Gray " << c.gray << ", R " << int{c.pixel.R});
        bmpWork.Fill(c.pixel);
        engine.prcPreprocess(Settings(c.gray, 1, 42));
        EXPECT_EQ(imgGray(0, 0), c.expected);
        EXPECT_EQ(imgGray(160, 120), c.expected);
        EXPECT_EQ(imgGray(319, 239), c.expected);
    }
}

TEST_F(PreprocessTest, GrayConversionWritesTheRegionAtTheDestinationCorner) {
    for (int y = 0; y < kWorkHeight; ++y)
        for (int x = 0; x < kWorkWidth; ++x)
            bmpWork.SetPixel(x, y, TTriple{0, 0, static_cast<uint8_t>(x + 3 * y)});
    constexpr int32_t kUntouched = -1;
    FillRaster(imgGray, kUntouched);

    engine.prcGrayRed({10, 20}, {12, 21}, {100, 50});

    for (int dy = 0; dy <= 1; ++dy)
        for (int dx = 0; dx <= 2; ++dx)
            EXPECT_EQ(imgGray(100 + dx, 50 + dy), bmpWork.Pixel(10 + dx, 20 + dy).R);
    EXPECT_EQ(imgGray(99, 50), kUntouched);
    EXPECT_EQ(imgGray(103, 50), kUntouched);
    EXPECT_EQ(imgGray(100, 49), kUntouched);
    EXPECT_EQ(imgGray(100, 52), kUntouched);
}

TEST_F(PreprocessTest, UnknownGraySelectorKeepsTheGrayRaster) {
    constexpr int32_t kEarlier = 7;
    FillRaster(imgGray, kEarlier);
    bmpWork.Fill(kWhite);
    engine.prcPreprocess(Settings(3, 0, 42));
    for (int32_t cell : imgGray.v) ASSERT_EQ(cell, kEarlier);
}

// ---- Smoothing and gradient ---------------------------------------------------------------

TEST_F(PreprocessTest, UniformWhiteWithFiveByFivePass) {
    bmpWork.Fill(kWhite);
    engine.prcPreprocess(Settings(0, 0, 42));

    for (int y = 0; y < kWorkHeight; ++y)
        for (int x = 0; x < kWorkWidth; ++x)
            ASSERT_EQ(imgSmooth(x, y), InWorkRegion(x, y) ? 163 : 255) << x << ", " << y;

    for (int y = kRegionFirst + 1; y < kRegionLastY; ++y) {
        EXPECT_EQ(imgGradX(kRegionFirst, y), -368) << "row " << y;
        EXPECT_EQ(imgGradX(kRegionLastX, y), 368) << "row " << y;
        EXPECT_EQ(imgGradY(kRegionFirst, y), 0) << "row " << y;
    }
    for (int x = kRegionFirst + 1; x < kRegionLastX; ++x) {
        EXPECT_EQ(imgGradY(x, kRegionFirst), -368) << "column " << x;
        EXPECT_EQ(imgGradY(x, kRegionLastY), 368) << "column " << x;
    }
    for (int y = kRegionFirst + 1; y < kRegionLastY; ++y)
        for (int x = kRegionFirst + 1; x < kRegionLastX; ++x)
            ASSERT_TRUE(imgGradX(x, y) == 0 && imgGradY(x, y) == 0) << x << ", " << y;
}

TEST_F(PreprocessTest, VerticalEdgeWithOneThreeByThreePass) {
    constexpr int kEdge = 160;
    PaintVerticalEdge(kEdge, 0, 100);
    engine.prcPreprocess(Settings(0, 1, 0));

    for (int y = 1; y <= 238; ++y) {
        ASSERT_EQ(imgSmooth(kEdge - 1, y), 33) << "row " << y;
        ASSERT_EQ(imgSmooth(kEdge, y), 66) << "row " << y;
    }
    // Smoothing spreads the edge by one column and the gradient reaches one further.
    for (int y = kRegionFirst; y <= kRegionLastY; ++y) {
        for (int x = kRegionFirst; x <= kRegionLastX; ++x) {
            const bool nextToEdge = x >= kEdge - 2 && x <= kEdge + 1;
            ASSERT_EQ(imgGradX(x, y) > 0, nextToEdge) << x << ", " << y;
            ASSERT_EQ(imgGradX(x, y) < 0, false) << x << ", " << y;
            ASSERT_EQ(imgGradY(x, y), 0) << x << ", " << y;
        }
    }
}

// Two probe pixels on a flat smoothed raster: A has (gx, gy) = (30, 40), length 50; B has
// (29, 39), length 48.6, rounded 49.
TEST_F(PreprocessTest, GradientBelowThresholdIsSuppressed) {
    struct Case {
        int threshold;
        bool keepsA, keepsB;
    };
    const Case cases[] = {{0, true, true}, {49, true, true}, {50, true, false}, {51, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold);
        FillRaster(imgSmooth, 0);
        imgSmooth(51, 50) = 15;
        imgSmooth(50, 51) = 20;
        imgSmooth(101, 50) = 14;
        imgSmooth(101, 51) = 1;
        imgSmooth(100, 51) = 19;

        engine.prcGradient(kRegion1, kRegion2, c.threshold);

        EXPECT_EQ(imgGradX(50, 50), c.keepsA ? 30 : 0);
        EXPECT_EQ(imgGradY(50, 50), c.keepsA ? 40 : 0);
        EXPECT_EQ(imgGradX(100, 50), c.keepsB ? 29 : 0);
        EXPECT_EQ(imgGradY(100, 50), c.keepsB ? 39 : 0);
    }
}

struct PreprocessResult {
    TImgAry smooth, gradX, gradY;
    bool operator==(const PreprocessResult& o) const {
        return std::memcmp(this, &o, sizeof(*this)) == 0;
    }
};

std::unique_ptr<PreprocessResult> TakeResult() {
    auto result = std::make_unique<PreprocessResult>();
    result->smooth = imgSmooth;
    result->gradX = imgGradX;
    result->gradY = imgGradY;
    return result;
}

TEST_F(PreprocessTest, MoreThanThreePassesActAsThree) {
    PaintTexture();
    engine.prcPreprocess(Settings(0, 3, 0));
    const auto three = TakeResult();
    engine.prcPreprocess(Settings(0, 5, 0));
    const auto five = TakeResult();
    engine.prcPreprocess(Settings(0, 1, 0));
    const auto one = TakeResult();

    EXPECT_TRUE(*five == *three);
    EXPECT_FALSE(*one == *three);
}

// The five-by-five sum of levels up to 255 divided by less than 27 exceeds 255; the gradient
// components are then held at the table limits.
TEST_F(PreprocessTest, SmallNoiseDivisorKeepsGradientsInsideTheTables) {
    PaintVerticalEdge(160, 0, 255);
    engine.prcPreprocess(Settings(0, 0, 1));
    for (int y = kRegionFirst; y <= kRegionLastY; ++y) {
        for (int x = kRegionFirst; x <= kRegionLastX; ++x) {
            ASSERT_LE(std::abs(imgGradX(x, y)), kGradientLimit) << x << ", " << y;
            ASSERT_LE(std::abs(imgGradY(x, y)), kGradientLimit) << x << ", " << y;
        }
    }
    EXPECT_EQ(imgGradX(160, 120), kGradientLimit);
}

TEST_F(PreprocessTest, EmptyRegionChangesNothing) {
    constexpr int32_t kEarlier = 5;
    FillRaster(imgGradX, 1);
    FillRaster(imgSmooth, kEarlier);
    engine.prcSmooth3({20, 20}, {19, 30}, &imgGradX, &imgSmooth);
    engine.prcSmooth5({20, 20}, {30, 19}, 0);
    for (int32_t cell : imgSmooth.v) ASSERT_EQ(cell, kEarlier);
}

// ---- Bad input -----------------------------------------------------------------------------

void ExpectErrorNaming(const std::function<void()>& call, const std::string& named) {
    try {
        call();
        ADD_FAILURE() << "no error; expected one naming " << named;
    } catch (const KensaError& e) {
        EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
    }
}

TEST_F(PreprocessTest, BadInputIsReportedNotReadOutsideTheBuffers) {
    ExpectErrorNaming([&] { engine.prcPreprocess(Settings(0, 0, 0)); }, "Noise");
    ExpectErrorNaming([&] { engine.prcPreprocess(Settings(0, 0, -42)); }, "Noise");
    ExpectErrorNaming([&] { engine.prcSmooth3({1, 2}, {10, 10}, &imgGradX, &imgSmooth); },
                      "raster");
    ExpectErrorNaming([&] { engine.prcSmooth5({2, 2}, {319, 237}, 42); }, "raster");
    ExpectErrorNaming([&] { engine.prcGradient({0, 2}, {10, 10}, 0); }, "raster");
    ExpectErrorNaming([&] { engine.prcGrayLuma({0, 0}, {320, 239}, {0, 0}); }, "working bitmap");
    ExpectErrorNaming([&] { engine.prcGrayAverage({0, 0}, {10, 10}, {315, 0}); },
                      "destination");
}

TEST_F(PreprocessTest, WorkingBitmapOfAnotherSizeIsRefused) {
    bmpWork.SetSize(100, 80);
    ExpectErrorNaming([&] { engine.prcPreprocess(Settings(0, 0, 42)); }, "100 x 80");
    ExpectErrorNaming([&] { engine.prcGrayRed({0, 0}, {5, 5}, {0, 0}); }, "100 x 80");
}

}  // namespace
}  // namespace kensa
