// Resampling results pinned by checksums of their pixels, so that a faster implementation must
// give every byte it gave before. The checksums were taken from the straightforward
// implementation (one footprint at a time, every cell through the full bilinear integral).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "PixelChecksum.h"
#include "bitmap/BitmapUtils.h"

namespace kensa {
namespace {

using testing_files::PixelChecksum;

enum class Content { Noise, Dim, Gradient };

// Noise gives every cell its own values; dim noise (levels 0 to 3) gives footprints whose first
// slivers add up to tiny sums; the gradient gives long runs of equal cells.
Bitmap24 Picture(Content content, int width, int height) {
    Bitmap24 bitmap(width, height);
    uint32_t state = 12345u + static_cast<uint32_t>(width) * 31u + static_cast<uint32_t>(height);
    for (int y = 0; y < height; ++y) {
        RgbRow row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (content != Content::Gradient) {
                state = state * 1664525u + 1013904223u;  // a linear congruential sequence
                const uint8_t mask = content == Content::Dim ? 3 : 255;
                row[x] = Rgb{static_cast<uint8_t>(state >> 24 & mask),
                                 static_cast<uint8_t>(state >> 16 & mask),
                                 static_cast<uint8_t>(state >> 8 & mask)};
            } else {
                row[x] = Rgb{static_cast<uint8_t>(x * 255 / width),
                                 static_cast<uint8_t>(y * 255 / height),
                                 static_cast<uint8_t>((x + y) % 256)};
            }
        }
    }
    return bitmap;
}

struct ChecksumCase {
    Content content;
    int width, height, newWidth, newHeight;
    uint64_t checksum;
};

void PrintTo(const ChecksumCase& c, std::ostream* out) {
    constexpr const char* kNames[] = {"noise ", "dim ", "gradient "};
    *out << kNames[static_cast<int>(c.content)] << c.width << "x" << c.height
         << " to " << c.newWidth << "x" << c.newHeight;
}

class ResampleChecksums : public testing::TestWithParam<ChecksumCase> {};

TEST_P(ResampleChecksums, MatchThePinnedPixels) {
    const ChecksumCase c = GetParam();
    const auto result =
        ResampleBitmap(Picture(c.content, c.width, c.height), c.newWidth, c.newHeight);
    char text[24];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, PixelChecksum(*result));
    EXPECT_EQ(PixelChecksum(*result), c.checksum) << "checksum " << text;
}

constexpr Content kNoise = Content::Noise;
constexpr Content kDim = Content::Dim;
constexpr Content kGradient = Content::Gradient;

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResampleChecksums,
    testing::Values(
        // The window's view of a large camera picture, and exact and odd reductions.
        ChecksumCase{kNoise, 4000, 3000, 320, 240, 0x0fbb85f322702ce3},
        ChecksumCase{kGradient, 1600, 1200, 320, 240, 0x85da4e9bcb956ed9},
        ChecksumCase{kNoise, 640, 480, 320, 240, 0x615de52848771e79},
        ChecksumCase{kNoise, 1001, 751, 320, 240, 0x2097dac2ec7aa690},
        ChecksumCase{kNoise, 333, 777, 64, 48, 0xd3dcac06c328f1b6},
        ChecksumCase{kGradient, 97, 61, 13, 200, 0xa52faecb9a5c802d},
        ChecksumCase{kDim, 2001, 1501, 1000, 750, 0x20db9d927b14e2cc},
        // Same size, slight changes, and enlargements by whole and odd factors.
        ChecksumCase{kNoise, 5, 5, 5, 5, 0x7ee4ceedf8ab438c},
        ChecksumCase{kNoise, 320, 240, 319, 241, 0x20c4219ec0b6b902},
        ChecksumCase{kDim, 1000, 1000, 999, 999, 0x7c91d4bb3e4fd062},
        ChecksumCase{kNoise, 300, 200, 320, 240, 0x02171cc73533fb03},
        ChecksumCase{kNoise, 7, 3, 320, 240, 0x405e89d29473590d},
        ChecksumCase{kNoise, 160, 120, 320, 240, 0x4e8fc2ab06e85f05},
        ChecksumCase{kNoise, 999, 10, 1999, 23, 0x24e4b309500373f7},
        ChecksumCase{kGradient, 1, 1, 3, 2, 0x77e875b1c7b6a32d},
        ChecksumCase{kNoise, 2, 1, 1, 1, 0xf66111190d4ff938}));

}  // namespace
}  // namespace kensa
