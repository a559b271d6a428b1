/*
 * Tests how Bitmap24 stores pixels: rows padded to whole four-byte words, refused sizes, black
 * reads and ignored writes outside the bitmap, and clipping in FillRect, CopyRect and Draw against
 * both the destination and the source. The tests also cover copies that overlap within one bitmap.
 * Numbered gives every pixel its own gray, so a misplaced copy shows. Sketch turns a bitmap into
 * one string, so a single comparison checks every pixel of a result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <kensa/Bitmap24.h>
#include <kensa/Errors.h>

namespace kensa {
namespace {

Rgb Gray(uint8_t v) { return Rgb{v, v, v}; }

// A 4 x 3 bitmap whose pixel (x, y) has the gray level 10 * (y * 4 + x + 1).
Bitmap24 Numbered() {
    // The grays run from 10 at (0, 0) to 120 at (3, 2), and no two pixels share one.
    Bitmap24 bitmap(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap.SetPixel(x, y, Gray(static_cast<uint8_t>(10 * (y * 4 + x + 1))));
    return bitmap;
}

// The bitmap as rows of letters: '.' for white, '#' for black, 'o' for anything else.
std::string Sketch(const Bitmap24& bitmap) {
    std::string text;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const Rgb p = bitmap.Pixel(x, y);
            // 'o' marks any colour that is neither kWhite nor kBlack, so a partly written pixel
            // cannot pass as either.
            text += p == kWhite ? '.' : p == kBlack ? '#' : 'o';
        }
        text += '\n';
    }
    return text;
}

TEST(Bitmap24, RowsArePaddedToWholeWords) {
    const Bitmap24 bitmap(5, 2);
    // 5 pixels of 3 bytes take 15 bytes, rounded up to 16; 4 pixels take 12, already a multiple of
    // four.
    EXPECT_EQ(bitmap.BytesPerLine(), 16);
    EXPECT_EQ(Bitmap24(4, 1).BytesPerLine(), 12);
}

TEST(Bitmap24, NegativeOrOversizedSizesAreRefused) {
    Bitmap24 bitmap;
    EXPECT_THROW(bitmap.SetSize(-1, 4), Error);
    // INT_MAX x INT_MAX pixels of 3 bytes cannot fit in any int or size_t, so the size must be
    // refused before anything is allocated.
    EXPECT_THROW(bitmap.SetSize(INT_MAX, INT_MAX), Error);
    // A refused SetSize leaves the bitmap as it was: still empty.
    EXPECT_TRUE(bitmap.Empty());
}

TEST(Bitmap24, PixelOutsideIsBlackAndWritesThereAreIgnored) {
    Bitmap24 bitmap(2, 2, kWhite);
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {INT_MIN, INT_MAX}}) {
        EXPECT_EQ(bitmap.Pixel(x, y), kBlack);
        bitmap.SetPixel(x, y, kBlack);
    }
    // Comparing the whole bitmap shows that none of the outside writes landed on a pixel inside.
    EXPECT_EQ(bitmap, Bitmap24(2, 2, kWhite));
}

struct FillCase {
    int left, top, right, bottom;
    const char* sketch;
};

class FillRectClipping : public testing::TestWithParam<FillCase> {};

TEST_P(FillRectClipping, FillsOnlyTheInsidePart) {
    const FillCase c = GetParam();
    Bitmap24 bitmap(4, 3, kWhite);
    // The corners are half-open: {1, 1, 3, 2} fills columns 1 and 2 of row 1 only.
    bitmap.FillRect(c.left, c.top, c.right, c.bottom, kBlack);
    EXPECT_EQ(Sketch(bitmap), c.sketch);
}

// Cases: inside; clipped at the top left; clipped at the bottom right, leaving only (3, 2); the
// whole int range; starting at the right edge (x 4 of a width of 4), which fills nothing; and
// reversed corners, which also fill nothing.
INSTANTIATE_TEST_SUITE_P(Rectangles, FillRectClipping,
                         testing::Values(FillCase{1, 1, 3, 2, "....\n.##.\n....\n"},
                                         FillCase{-5, -5, 2, 1, "##..\n....\n....\n"},
                                         FillCase{3, 2, 100, 100, "....\n....\n...#\n"},
                                         FillCase{INT_MIN, INT_MIN, INT_MAX, INT_MAX,
                                                  "####\n####\n####\n"},
                                         FillCase{4, 0, 9, 3, "....\n....\n....\n"},
                                         FillCase{3, 2, 1, 0, "....\n....\n....\n"}));

struct CopyCase {
    int dstX, dstY, srcX, srcY, width, height;
    const char* sketch;
};

class CopyRectClipping : public testing::TestWithParam<CopyCase> {};

// Copies from a 2 x 2 black source onto a white 4 x 3 bitmap: source pixels outside the source
// are black as well, so a white pixel that turns black was written and one that stays white
// was skipped.
TEST_P(CopyRectClipping, WritesOnlyInsideTheDestination) {
    const CopyCase c = GetParam();
    const Bitmap24 source(2, 2, kBlack);
    Bitmap24 bitmap(4, 3, kWhite);
    bitmap.CopyRect(c.dstX, c.dstY, source, c.srcX, c.srcY, c.width, c.height);
    EXPECT_EQ(Sketch(bitmap), c.sketch);
}

// Cases: a 2 x 2 block at (1, 1); a block at (-1, -1) that keeps only (0, 0); a 5 x 5 block
// clipped to (3, 2); INT_MAX sizes that blacken everything; a destination x of INT_MAX; and a zero
// width and negative sizes, which write nothing.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, CopyRectClipping,
    testing::Values(CopyCase{1, 1, 0, 0, 2, 2, "....\n.##.\n.##.\n"},
                    CopyCase{-1, -1, 0, 0, 2, 2, "#...\n....\n....\n"},
                    CopyCase{3, 2, 0, 0, 5, 5, "....\n....\n...#\n"},
                    CopyCase{0, 0, 0, 0, INT_MAX, INT_MAX, "####\n####\n####\n"},
                    CopyCase{INT_MAX, 0, 0, 0, INT_MAX, 3, "....\n....\n....\n"},
                    CopyCase{0, 0, 0, 0, 0, 3, "....\n....\n....\n"},
                    CopyCase{0, 0, 0, 0, -4, -4, "....\n....\n....\n"}));

TEST(Bitmap24, CopyRectReadsBlackOutsideTheSource) {
    const Bitmap24 source = Numbered();
    Bitmap24 bitmap(3, 2, kWhite);
    // The source columns 2 to 4 and rows 1 to 2 are read; column 4 lies past the 4-pixel-wide
    // source, so it comes out black.
    bitmap.CopyRect(0, 0, source, 2, 1, 3, 2);
    EXPECT_EQ(bitmap.Pixel(0, 0), source.Pixel(2, 1));
    EXPECT_EQ(bitmap.Pixel(1, 0), source.Pixel(3, 1));
    EXPECT_EQ(bitmap.Pixel(2, 0), kBlack);
    EXPECT_EQ(bitmap.Pixel(0, 1), source.Pixel(2, 2));
    EXPECT_EQ(bitmap.Pixel(2, 1), kBlack);
}

// A source rectangle that reaches past every side of the source: the parts outside it are
// black, the rest is the source's pixels in place.
TEST(Bitmap24, CopyRectReadsBlackOnEverySideOfTheSource) {
    const Bitmap24 source = Numbered();  // 4 x 3
    Bitmap24 bitmap(6, 5, kWhite);
    // The source rectangle spans columns -1 to 4 and rows -1 to 3, one pixel beyond each side of
    // the 4 x 3 source.
    bitmap.CopyRect(0, 0, source, -1, -1, 6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 3;
            EXPECT_EQ(bitmap.Pixel(x, y), inside ? source.Pixel(x - 1, y - 1) : kBlack) << x << ", " << y;
        }
}

TEST(Bitmap24, CopyRectWithinOneBitmapUsesTheOriginalPixels) {
    const Bitmap24 original = Numbered();
    Bitmap24 bitmap = original;
    // A plain left-to-right copy in place would spread column 0 across every column, so the check
    // that each pixel is its left neighbour's original value shows the source was read as it was
    // before the copy.
    bitmap.CopyRect(1, 0, bitmap, 0, 0, 3, 3);  // overlapping shift right by one
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(bitmap.Pixel(0, y), original.Pixel(0, y));
        for (int x = 1; x < 4; ++x) EXPECT_EQ(bitmap.Pixel(x, y), original.Pixel(x - 1, y));
    }
}

TEST(Bitmap24, DrawPlacesTheWholeSourceClipped) {
    const Bitmap24 source = Numbered();
    Bitmap24 bitmap(3, 3, kWhite);
    // Source columns 2 and 3 land at x 0 and 1, and source rows 0 and 1 land at y 1 and 2; source
    // row 2 would land at y 3, past the bottom.
    bitmap.Draw(-2, 1, source);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(bitmap.Pixel(x, 0), kWhite);
        EXPECT_EQ(bitmap.Pixel(x, 1), x < 2 ? source.Pixel(x + 2, 0) : kWhite);
        EXPECT_EQ(bitmap.Pixel(x, 2), x < 2 ? source.Pixel(x + 2, 1) : kWhite);
    }
}

TEST(Bitmap24, DrawWhollyOutsideChangesNothing) {
    Bitmap24 bitmap(3, 3, kWhite);
    // Each position puts the 4 x 3 source just past one edge, or at the extreme ints.
    for (const auto& [x, y] :
         {std::pair{3, 0}, {0, 3}, {-4, 0}, {0, -3}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}})
        bitmap.Draw(x, y, Numbered());
    EXPECT_EQ(bitmap, Bitmap24(3, 3, kWhite));
}

}  // namespace
}  // namespace kensa
