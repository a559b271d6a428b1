/*
 * Tests ResampleBitmap on small gray pictures whose results can be worked out by hand, on uniform
 * colours at many sizes, and on its refusals. An empty source or a new size below one throws
 * AssertionError. The result comes back through a pointer and is read with -> and *.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bitmap/BitmapUtils.h"
#include <kensa/Errors.h>

namespace kensa {
namespace {

Rgb Gray(uint8_t v) { return Rgb{v, v, v}; }

// A bitmap whose pixels are given row by row as gray levels.
Bitmap24 GrayBitmap(int width, int height, const std::vector<uint8_t>& levels) {
    Bitmap24 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, Gray(levels[y * width + x]));
    return bitmap;
}

// In a gray picture every channel is equal, so the blue channel stands for the level.
std::vector<uint8_t> BlueLevels(const Bitmap24& bitmap) {
    std::vector<uint8_t> levels;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) levels.push_back(bitmap.Pixel(x, y).B);
    return levels;
}

TEST(ResampleBitmap, TwoPixelsAverageJustBelowTheHalf) {
    const auto result = ResampleBitmap(GrayBitmap(2, 1, {0, 255}), 1, 1);
    ASSERT_EQ(result->Width(), 1);
    ASSERT_EQ(result->Height(), 1);
    // The exact mean is 127.5, and the result is 127, so a value at exactly half goes down.
    EXPECT_EQ(result->Pixel(0, 0), Gray(127));
}

TEST(ResampleBitmap, SameSizeSpreadsAnImpulse) {
    const auto result = ResampleBitmap(GrayBitmap(3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0}), 3, 3);
    // The weights add up to 4 * 4 + 4 * 24 + 143 = 255, so the impulse's total is kept.
    EXPECT_EQ(BlueLevels(*result), (std::vector<uint8_t>{4, 24, 4, 24, 143, 24, 4, 24, 4}));
}

TEST(ResampleBitmap, WidensAnEdgeLinearly) {
    const auto result = ResampleBitmap(GrayBitmap(2, 2, {0, 255, 0, 255}), 4, 1);
    // Both source rows are equal, so halving the height mixes nothing, and the single row shows
    // the horizontal interpolation alone.
    EXPECT_EQ(BlueLevels(*result), (std::vector<uint8_t>{0, 64, 191, 255}));
}

TEST(ResampleBitmap, KeepsChannelsApart) {
    Bitmap24 source(2, 1);
    // Each channel holds a different value, so mixing between channels would change the pixel.
    source.SetPixel(0, 0, Rgb{10, 0, 255});
    source.SetPixel(1, 0, Rgb{10, 0, 255});
    const auto result = ResampleBitmap(source, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(result->Pixel(x, y), (Rgb{10, 0, 255}));
}

TEST(ResampleBitmap, OnePixelFillsAnyEnlargement) {
    const auto result = ResampleBitmap(Bitmap24(1, 1, Rgb{1, 2, 3}), 2, 2);
    EXPECT_EQ(*result, Bitmap24(2, 2, Rgb{1, 2, 3}));
}

struct SizeCase {
    int width, height, newWidth, newHeight;
};

class UniformColour : public testing::TestWithParam<SizeCase> {};

TEST_P(UniformColour, IsKeptAtEverySize) {
    const SizeCase c = GetParam();
    for (const Rgb colour : {kWhite, Rgb{37, 128, 201}}) {
        const auto result =
            ResampleBitmap(Bitmap24(c.width, c.height, colour), c.newWidth, c.newHeight);
        EXPECT_EQ(*result, Bitmap24(c.newWidth, c.newHeight, colour));
    }
}

// The sizes cover exact and odd reductions, enlargements, mixed directions and an unchanged size.
INSTANTIATE_TEST_SUITE_P(Sizes, UniformColour,
                         testing::Values(SizeCase{640, 480, 320, 240},
                                         SizeCase{1600, 1200, 320, 240},
                                         SizeCase{300, 200, 320, 240}, SizeCase{7, 3, 320, 240},
                                         SizeCase{333, 777, 64, 48}, SizeCase{5, 5, 5, 5}));

TEST(ResampleBitmap, EmptySourceIsAnAssertion) {
    // A zero width, a zero height and a default-constructed bitmap must all be refused in the same
    // way.
    for (const Bitmap24& empty : {Bitmap24(0, 10), Bitmap24(10, 0), Bitmap24()}) {
        try {
            ResampleBitmap(empty, 320, 240);
            FAIL() << "no error for an empty source";
        } catch (const AssertionError& e) {
            EXPECT_EQ(e.unit(), "BitmapUtils");
            EXPECT_EQ(e.line(), 185);
            EXPECT_EQ(std::string(e.what()), "アサートの失敗 (BitmapUtils, line 185)");
        }
    }
}

TEST(ResampleBitmap, NewSizeBelowOneIsRefused) {
    const Bitmap24 source(4, 4);
    EXPECT_THROW(ResampleBitmap(source, 0, 240), AssertionError);
    // Zero and negative sizes are both refused.
    EXPECT_THROW(ResampleBitmap(source, 320, -1), AssertionError);
}

TEST(ResampleBitmap, LeavesTheSourceAlone) {
    const Bitmap24 source = GrayBitmap(3, 2, {1, 2, 3, 4, 5, 6});
    const Bitmap24 before = source;
    // The result is discarded; only the source is compared.
    ResampleBitmap(source, 2, 5);
    EXPECT_EQ(source, before);
}

}  // namespace
}  // namespace kensa
