// Pixels that run-length codes skip (a delta, an end of line before the row is full, an end of
// bitmap before the last row) take palette entry 0, in RLE8 and RLE4 pictures alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "platform/QtPictureReader.h"

namespace kensa {
namespace {

using testing_files::kBmpRle4;
using testing_files::kBmpRle8;
using testing_files::PaletteBmpFile;
using testing_files::ScratchFolder;
using testing_files::WriteBytes;

constexpr int kWidth = 4;
constexpr int kHeight = 3;

// Entry 0 is not black, so that a skipped pixel shows which rule filled it.
const std::vector<uint32_t> kPalette = {0x203040, 0xC00000, 0x00C000, 0x0000C0};

Rgb Colour(uint32_t rgb) {
    return Rgb{static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                   static_cast<uint8_t>(rgb >> 16)};
}

struct SkipCase {
    const char* name;
    uint32_t compression;
    std::vector<uint8_t> codes;          // the first codes fill the bottom row
    std::vector<std::string> indices;    // rows from the top, one digit per pixel
};

void PrintTo(const SkipCase& c, std::ostream* out) { *out << c.name; }

class SkippedPixels : public testing::TestWithParam<SkipCase> {};

TEST_P(SkippedPixels, TakePaletteEntryZero) {
    const SkipCase& c = GetParam();
    ScratchFolder folder;
    const std::string file = folder.File("skip.bmp");
    const uint16_t bitCount = c.compression == kBmpRle8 ? 8 : 4;
    WriteBytes(file, PaletteBmpFile(kWidth, kHeight, bitCount, c.compression, kPalette, c.codes));
    Bitmap24 picture;
    QtPictureReader().ReadPicture(file, picture);
    Bitmap24 expected(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            expected.SetPixel(x, y, Colour(kPalette[c.indices[y][x] - '0']));
    EXPECT_EQ(picture, expected);
}

// Codes: {n, c} n pixels of colour c (RLE4: the two nibbles of c alternate); {0, 0} end of line;
// {0, 1} end of bitmap; {0, 2, dx, dy} delta.
INSTANTIATE_TEST_SUITE_P(
    Codes, SkippedPixels,
    testing::Values(
        SkipCase{"Rle8Delta", kBmpRle8, {2, 1, 0, 2, 1, 1, 1, 2, 0, 1}, {"0000", "0002", "1100"}},
        SkipCase{"Rle8EarlyEndOfLine",
                 kBmpRle8,
                 {2, 3, 0, 0, 4, 1, 0, 0, 4, 2, 0, 1},
                 {"2222", "1111", "3300"}},
        SkipCase{"Rle8EarlyEndOfBitmap",
                 kBmpRle8,
                 {4, 1, 0, 0, 1, 2, 0, 1},
                 {"0000", "2000", "1111"}},
        SkipCase{"Rle4Delta", kBmpRle4, {2, 0x11, 0, 2, 1, 1, 1, 0x20, 0, 1},
                 {"0000", "0002", "1100"}},
        SkipCase{"Rle4EarlyEndOfLine",
                 kBmpRle4,
                 {2, 0x33, 0, 0, 4, 0x11, 0, 0, 4, 0x22, 0, 1},
                 {"2222", "1111", "3300"}},
        SkipCase{"Rle4EarlyEndOfBitmap",
                 kBmpRle4,
                 {4, 0x11, 0, 0, 1, 0x20, 0, 1},
                 {"0000", "2000", "1111"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kensa
