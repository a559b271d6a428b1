// The bitmap check on hand-built files: header fields, the layout they give the file, palette
// indices and run-length codes, each case a small change to a valid file.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pictures/BmpCheck.h"

namespace kensa {
namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// These are byte offsets of the fields that the Layout edits overwrite. The file size is at 2 and
// the data offset at 10, both in the file header. The info header's own size follows that header
// at 14, and its pixel-data size sits at 14 + 20.
constexpr size_t kFileSizeField = 2;
constexpr size_t kDataOffsetField = 10;
constexpr size_t kInfoSizeField = 14;
constexpr size_t kDataSizeField = 34;
constexpr int32_t kPixelsPerMetre = 2835;  // 72 dots per inch

// A file with a 40-byte info header. The defaults make a valid 4 x 2 picture of 8-bit pixels
// with a 4-colour palette.
struct BmpParts {
    int32_t width = 4;
    int32_t height = 2;  // negative: top-down
    uint16_t planes = 1;
    uint16_t bitCount = 8;
    uint32_t compression = 0;
    uint32_t paletteEntries = 4;  // written, and stated as the colours used
    int32_t xPixelsPerMetre = kPixelsPerMetre;
    std::vector<uint32_t> masks = {};  // written after the info header
    // At 8 bits a row of 4 pixels takes 4 bytes, already word-aligned, so two rows take 8 bytes;
    // the indices 0 to 3 all fall within the 4-colour palette.
    std::vector<uint8_t> pixels = {0, 1, 2, 3, 3, 2, 1, 0};
};

// Writes little-endian, low byte first, as BMP fields are stored.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Overwrites a field of an already built file in place; `at` must leave room for four bytes.
void SetU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutInfoHeader(std::vector<uint8_t>& out, const BmpParts& parts) {
    PutU32(out, kInfoHeaderBytes);
    PutU32(out, static_cast<uint32_t>(parts.width));
    PutU32(out, static_cast<uint32_t>(parts.height));
    PutU16(out, parts.planes);
    PutU16(out, parts.bitCount);
    PutU32(out, parts.compression);
    // The stated data size is always the count of pixel bytes Build appends, so it disagrees only
    // when an edit changes it.
    PutU32(out, static_cast<uint32_t>(parts.pixels.size()));
    PutU32(out, static_cast<uint32_t>(parts.xPixelsPerMetre));
    PutU32(out, kPixelsPerMetre);
    PutU32(out, parts.paletteEntries);
    PutU32(out, 0);  // important colours
}

std::vector<uint8_t> Build(const BmpParts& parts) {
    // With the defaults the data start at 14 + 40 + 0 + 16 = 70, so the stated file size is 70 + 8
    // = 78.
    const auto offset = static_cast<uint32_t>(kFileHeaderBytes + kInfoHeaderBytes +
                                              4 * parts.masks.size() + 4 * parts.paletteEntries);
    std::vector<uint8_t> out{'B', 'M'};
    PutU32(out, offset + static_cast<uint32_t>(parts.pixels.size()));
    PutU32(out, 0);
    PutU32(out, offset);
    PutInfoHeader(out, parts);
    for (uint32_t mask : parts.masks) PutU32(out, mask);
    // Entry i is stored as the bytes i, i, i, 0: a gray, with the fourth byte zero.
    for (uint32_t i = 0; i < parts.paletteEntries; ++i) PutU32(out, i * 0x010101);  // greys
    out.insert(out.end(), parts.pixels.begin(), parts.pixels.end());
    return out;
}

using Edit = void (*)(std::vector<uint8_t>&);

struct CheckCase {
    const char* name;
    BmpParts parts;
    Edit edit = nullptr;           // applied to the built bytes
    const char* reason = nullptr;  // part of the expected reason; none: the file is valid
};

// gtest prints a case through this PrintTo, so a failing case is named rather than dumped as raw
// bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

std::vector<uint8_t> BytesOf(const CheckCase& c) {
    std::vector<uint8_t> bytes = Build(c.parts);
    if (c.edit) c.edit(bytes);
    return bytes;
}

class BmpCheckCases : public testing::TestWithParam<CheckCase> {};

TEST_P(BmpCheckCases, AcceptOrRefuseWithTheReason) {
    const std::vector<uint8_t> bytes = BytesOf(GetParam());
    if (GetParam().reason == nullptr) {
        EXPECT_NO_THROW(ValidateBmp(bytes));
        return;
    }
    // A throw of any type other than BmpFormatError escapes the catch and fails the test; a file
    // that throws nothing is reported as accepted.
    try {
        ValidateBmp(bytes);
        ADD_FAILURE() << "accepted";
    } catch (const BmpFormatError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
    }
}

// These compression values are the BMP format's codes for RLE8, RLE4 and bit fields.
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
// 4 x 2 pixels of 16 bits: 8 bytes a row, already word-aligned, so 16 bytes in all.
const std::vector<uint8_t> kPixels16 = std::vector<uint8_t>(16, 0);

// 300 palette entries are really written, so the layout still holds and only the count is too
// large for 8 bits. The mask 0x0015 is bits 0, 2 and 4, with gaps between them. 0x0FE0 shares bit
// 11 with 0xF800. 0x1F0000 lies above the 16 bits of a pixel.
INSTANTIATE_TEST_SUITE_P(
    Headers, BmpCheckCases,
    testing::Values(
        CheckCase{"Valid", {}},
        CheckCase{"TwoPlanes", {.planes = 2}, nullptr, "2 colour planes"},
        CheckCase{"BitCountFive", {.bitCount = 5}, nullptr, "bit count 5 is not valid"},
        CheckCase{"NegativeWidth", {.width = -4}, nullptr, "width -4"},
        CheckCase{"UnknownCompression", {.compression = 4}, nullptr, "compression method 4"},
        CheckCase{"Rle8OfFourBits", {.bitCount = 4, .compression = kRle8}, nullptr,
                  "RLE8 compression cannot hold 4-bit"},
        CheckCase{"TopDownRle", {.height = -2, .compression = kRle8}, nullptr, "top-down"},
        CheckCase{"GiantDensity", {.xPixelsPerMetre = 30'000'000}, nullptr, "density"},
        CheckCase{"NegativeDensity", {.xPixelsPerMetre = -1}, nullptr, "density"},
        CheckCase{"PaletteTooLarge", {.paletteEntries = 300}, nullptr, "palette of 300"},
        CheckCase{"BitFields565",
                  {.bitCount = 16, .compression = kBitFields, .paletteEntries = 0,
                   .masks = {0xF800, 0x07E0, 0x001F}, .pixels = kPixels16}},
        CheckCase{"EmptyBlueMask",
                  {.bitCount = 16, .compression = kBitFields, .paletteEntries = 0,
                   .masks = {0xFF00, 0x00FF, 0}, .pixels = kPixels16},
                  nullptr, "blue bit mask is empty"},
        CheckCase{"SplitMask",
                  {.bitCount = 16, .compression = kBitFields, .paletteEntries = 0,
                   .masks = {0xF800, 0x07E0, 0x0015}, .pixels = kPixels16},
                  nullptr, "not one run"},
        CheckCase{"OverlappingMasks",
                  {.bitCount = 16, .compression = kBitFields, .paletteEntries = 0,
                   .masks = {0xF800, 0x0FE0, 0x001F}, .pixels = kPixels16},
                  nullptr, "overlap"},
        CheckCase{"MaskWiderThanPixel",
                  {.bitCount = 16, .compression = kBitFields, .paletteEntries = 0,
                   .masks = {0x1F0000, 0x07E0, 0x001F}, .pixels = kPixels16},
                  nullptr, "does not fit"},
        CheckCase{"BitFieldsOf24Bits", {.bitCount = 24, .compression = kBitFields}, nullptr,
                  "cannot hold 24-bit"}),
    [](const auto& info) { return std::string(info.param.name); });

// 30 bytes end before the 54 bytes of the two headers. Offset 60 falls inside the 70 bytes of
// headers and palette. RLE data have no fixed size, so an offset of 5000 alone puts them outside
// the file. Dropping one byte leaves 7 of the 8 pixel bytes. The stated data size 9 exceeds the 8
// bytes present, and a stated file size of 1 << 30 exceeds the 78 bytes.
INSTANTIATE_TEST_SUITE_P(
    Layout, BmpCheckCases,
    testing::Values(
        CheckCase{"NotABitmap", {}, [](auto& b) { b[0] = 'X'; }, "bitmap file header"},
        CheckCase{"OddInfoHeaderSize", {}, [](auto& b) { SetU32(b, kInfoSizeField, 66); },
                  "info header size 66"},
        CheckCase{"CutInsideHeaders", {}, [](auto& b) { b.resize(30); }, "inside its headers"},
        CheckCase{"DataInsidePalette", {},
                  [](auto& b) { SetU32(b, kDataOffsetField, 60); }, "headers and palette take"},
        CheckCase{"DataPastTheEnd", {.compression = kRle8, .pixels = {0, 1}},
                  [](auto& b) { SetU32(b, kDataOffsetField, 5000); }, "starts at byte 5000"},
        CheckCase{"Truncated", {}, [](auto& b) { b.pop_back(); }, "truncated"},
        CheckCase{"StatedDataTooLarge", {}, [](auto& b) { SetU32(b, kDataSizeField, 9); },
                  "9 bytes of pixel data"},
        CheckCase{"StatedFileTooLarge", {}, [](auto& b) { SetU32(b, kFileSizeField, 1 << 30); },
                  "file size of"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows are stored bottom-up, so index 7, the fourth byte of the first stored row, is pixel (3, 1);
// top-down it is (3, 0). At 4 bits, width 3 leaves the low nibble F of 0x2F as padding, so 15 is
// not checked. 0x40 sets the second 1-bit pixel to index 1, past a 1-colour palette.
INSTANTIATE_TEST_SUITE_P(
    PaletteIndices, BmpCheckCases,
    testing::Values(
        CheckCase{"IndexPastPalette", {.pixels = {0, 1, 2, 7, 0, 0, 0, 0}}, nullptr,
                  "palette index 7 at pixel (3, 1) is out of range for a 4-colour palette"},
        CheckCase{"TopDownRowsCountFromTheTop", {.height = -2, .pixels = {0, 1, 2, 7, 0, 0, 0, 0}},
                  nullptr, "at pixel (3, 0)"},
        CheckCase{"PaddingNibbleIsNotAPixel",
                  {.width = 3, .bitCount = 4, .pixels = {0x01, 0x2F, 0, 0, 0x01, 0x2F, 0, 0}}},
        CheckCase{"OneColourOneBitPalette",
                  {.width = 2, .bitCount = 1, .paletteEntries = 1,
                   .pixels = {0x40, 0, 0, 0, 0, 0, 0, 0}},
                  nullptr, "palette index 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Codes: {n, c} runs of n pixels; {0, 0} end of line; {0, 1} end of bitmap; {0, 2, dx, dy}
// delta; {0, n, ...} n pixels as stored, padded to an even count of bytes.
INSTANTIATE_TEST_SUITE_P(
    RunLengths, BmpCheckCases,
    testing::Values(
        CheckCase{"EveryKindOfCode",
                  {.compression = kRle8,
                   .pixels = {2, 1, 0, 2, 1, 0, 1, 3, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1}}},
        CheckCase{"PaddingPixelIsNotChecked",
                  {.width = 3, .compression = kRle8, .pixels = {0, 4, 1, 2, 3, 9, 0, 1}}},
        CheckCase{"RunPastRowPadding", {.width = 3, .compression = kRle8, .pixels = {5, 0, 0, 1}},
                  nullptr, "runs past the end of a row"},
        CheckCase{"AbsoluteRunPastRow",
                  {.compression = kRle8, .pixels = {0, 5, 0, 0, 0, 0, 0, 0, 0, 1}}, nullptr,
                  "runs past the end of a row"},
        CheckCase{"DeltaPastRow", {.compression = kRle8, .pixels = {0, 2, 5, 0, 0, 1}}, nullptr,
                  "moves past the end of a row"},
        CheckCase{"DeltaPastLastRow", {.compression = kRle8, .pixels = {0, 2, 0, 3, 0, 1}},
                  nullptr, "moves past the last row"},
        CheckCase{"RunPastLastRow",
                  {.compression = kRle8, .pixels = {0, 0, 0, 0, 1, 1, 0, 1}}, nullptr,
                  "continues past the last row"},
        CheckCase{"NoEndOfBitmap", {.compression = kRle8, .pixels = {4, 1}}, nullptr,
                  "ends before its end-of-bitmap code"},
        CheckCase{"CutInsideAbsoluteRun", {.compression = kRle8, .pixels = {0, 4, 1, 2}},
                  nullptr, "ends before its end-of-bitmap code"},
        CheckCase{"RunIndexPastPalette", {.compression = kRle8, .pixels = {2, 7, 0, 1}},
                  nullptr, "palette index 7 at pixel (0, 1)"},
        CheckCase{"AbsoluteIndexPastPalette",
                  {.compression = kRle8, .pixels = {0, 3, 1, 2, 9, 0, 0, 1}}, nullptr,
                  "palette index 9 at pixel (2, 1)"},
        CheckCase{"Rle4UnusedNibble",
                  {.bitCount = 4, .compression = kRle4, .pixels = {1, 0x0F, 0, 1}}},
        CheckCase{"Rle4OddAbsoluteRun",
                  {.bitCount = 4, .compression = kRle4, .pixels = {0, 3, 0x01, 0x2F, 0, 1}}},
        CheckCase{"Rle4RunIndexPastPalette",
                  {.bitCount = 4, .compression = kRle4, .pixels = {2, 0x0F, 0, 1}}, nullptr,
                  "palette index 15 at pixel (1, 1)"},
        CheckCase{"Rle4AbsoluteIndexPastPalette",
                  {.bitCount = 4, .compression = kRle4, .pixels = {0, 3, 0x01, 0xF0, 0, 1}},
                  nullptr, "palette index 15 at pixel (2, 1)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Wherever a valid file is cut, the check refuses it without reading past the bytes it has.
TEST(BmpCheck, EveryCutOfAValidFileIsRefused) {
    // One file for each way the check reads pixel data: plain, RLE8, RLE4 and bit fields.
    const std::vector<BmpParts> files = {
        {},
        {.compression = kRle8, .pixels = {2, 1, 0, 2, 1, 0, 1, 3, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1}},
        {.bitCount = 4, .compression = kRle4, .pixels = {0, 3, 0x01, 0x2F, 0, 0, 4, 0x12, 0, 1}},
        {.bitCount = 16, .compression = kBitFields, .paletteEntries = 0,
         .masks = {0xF800, 0x07E0, 0x001F}, .pixels = kPixels16},
    };
    for (const BmpParts& parts : files) {
        const std::vector<uint8_t> whole = Build(parts);
        ASSERT_NO_THROW(ValidateBmp(whole));
        // Every prefix is tried, from empty up to one byte short.
        for (size_t size = 0; size < whole.size(); ++size) {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
            // The refusal must be a BmpFormatError; any other exception or a crash fails the test.
            EXPECT_THROW(ValidateBmp(cut), BmpFormatError) << size << " of " << whole.size();
        }
    }
}

}  // namespace
}  // namespace kensa
