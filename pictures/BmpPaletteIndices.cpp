/*
 * Walks every stored row of an uncompressed palette picture, unpacks each pixel's index from its
 * packed bits and throws through CheckPaletteIndex at the first index the palette lacks. A palette
 * that covers every index the bit count can form is accepted without reading a pixel.
 */
#include "pictures/BmpPaletteIndices.h"

#include <string>

namespace kensa {

namespace {

constexpr int kBitsPerByte = 8;

// Pixels narrower than a byte are packed from its most significant bits down.
uint32_t IndexAt(const uint8_t* row, int64_t x, int bitCount) {
    const int64_t bit = x * bitCount;
    // For 2-bit pixels, pixel 5 starts at bit 10, so it lies in byte 10 / 8 = 1 with shift 8 - 2 -
    // 2 = 4, and the mask 3 keeps bits 5 and 4 of that byte; for 8-bit pixels the shift is always
    // 0.
    const int shift = kBitsPerByte - bitCount - static_cast<int>(bit % kBitsPerByte);
    const uint32_t mask = (1u << bitCount) - 1;
    return (row[bit / kBitsPerByte] >> shift) & mask;
}

void CheckRow(const BmpHeader& header, const uint8_t* row, int64_t storedRow) {
    const int64_t entries = PaletteEntries(header);
    // The message's y counts from the top, so the stored row number is turned around first.
    const int64_t y = RowFromTop(header, storedRow);
    for (int64_t x = 0; x < header.width; ++x)
        CheckPaletteIndex(IndexAt(row, x, header.bitCount), entries, x, y);
}

}  // namespace

void CheckPaletteIndex(uint32_t index, int64_t paletteEntries, int64_t x, int64_t y) {
    if (index >= paletteEntries)
        throw BmpFormatError("palette index " + std::to_string(index) + " at pixel (" +
                             std::to_string(x) + ", " + std::to_string(y) +
                             ") is out of range for a " + std::to_string(paletteEntries) +
                             "-colour palette");
}

void CheckPaletteIndices(const BmpHeader& header, std::span<const uint8_t> pixels) {
    if (header.bitCount > kBmpLargestPaletteBitCount) return;
    // A palette as large as the bit count can address takes every index.
    if (PaletteEntries(header) >= (int64_t{1} << header.bitCount)) return;
    const int64_t rowBytes = RowBytes(header);
    // The length check runs before any row is read, so CheckRow never reads past the end of
    // `pixels`.
    if (rowBytes * header.height > static_cast<int64_t>(pixels.size()))
        throw BmpFormatError("the pixel data is shorter than its rows need");
    for (int64_t row = 0; row < header.height; ++row)
        CheckRow(header, pixels.data() + row * rowBytes, row);
}

}  // namespace kensa
