#include "pictures/BmpDecode.h"

#include <bit>
#include <cstring>
#include <vector>

#include "pictures/BmpRunLengths.h"

namespace kensa {

namespace {

constexpr int kTrueColourBits = 24;
constexpr int kHighColourBits = 16;
constexpr size_t kBytesPerPixel = 3;
constexpr int kBitsPerByte = 8;
constexpr int kChannelBits = 8;

// The channels of 16- and 32-bit pixels stored without bit masks: 5-5-5 (the top bit unused)
// and 8-8-8 (the top byte unused).
constexpr BmpBitMasks kDefault16BitMasks{0x7C00, 0x03E0, 0x001F, 0};
constexpr BmpBitMasks kDefault32BitMasks{0xFF0000, 0x00FF00, 0x0000FF, 0};

// The colour skipped run-length pixels take.
constexpr uint8_t kSkippedPixelIndex = 0;

// The palette as stored, padded with black to every index the bit count can address, so that
// no index can look past it.
std::vector<Rgb> PaletteOf(const BmpHeader& header, std::span<const uint8_t> file) {
    const int64_t entries = PaletteEntries(header);
    const int64_t entryBytes = PaletteEntryBytes(header);
    std::vector<Rgb> palette(size_t{1} << header.bitCount, kBlack);
    const uint8_t* entry = file.data() + HeadersEnd(header);
    for (int64_t i = 0; i < entries && i < static_cast<int64_t>(palette.size()); ++i) {
        palette[static_cast<size_t>(i)] = Rgb{entry[0], entry[1], entry[2]};  // blue, green, red
        entry += entryBytes;
    }
    return palette;
}

// Gives `into` the picture's size (throwing Error before any change if it is too large);
// its pixels are then all overwritten.
void SizeFor(const BmpHeader& header, Bitmap24& into) {
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    if (into.Width() != width || into.Height() != height) into.SetSize(width, height);
}

// The stored row `row` (counted in file order) and the bitmap row it shows.
const uint8_t* StoredRow(const BmpHeader& header, std::span<const uint8_t> file, int64_t row) {
    return file.data() + header.dataOffset + row * RowBytes(header);
}

RgbRow ShownRow(const BmpHeader& header, Bitmap24& into, int64_t storedRow) {
    return into.ScanLine(static_cast<int>(RowFromTop(header, storedRow)));
}

void DecodeRunLengths(const BmpHeader& header, std::span<const uint8_t> file, Bitmap24& into) {
    SizeFor(header, into);
    const std::vector<Rgb> palette = PaletteOf(header, file);
    std::vector<uint8_t> indices(static_cast<size_t>(header.width * header.height),
                                 kSkippedPixelIndex);
    DecodeRunLengthData(header, PixelDataOf(header, file), indices);
    const uint8_t* index = indices.data();
    for (int y = 0; y < into.Height(); ++y) {
        RgbRow row = into.ScanLine(y);
        for (int x = 0; x < into.Width(); ++x) row[x] = palette[*index++];
    }
}

// Stored rows hold blue, green, red triples padded to 32 bits, as Bitmap24 rows do.
void CopyTrueColourRows(const BmpHeader& header, std::span<const uint8_t> file, Bitmap24& into) {
    SizeFor(header, into);
    const size_t pixelBytes = static_cast<size_t>(into.Width()) * kBytesPerPixel;
    for (int64_t row = 0; row < header.height; ++row)
        std::memcpy(ShownRow(header, into, row), StoredRow(header, file, row), pixelBytes);
}

// Palette indices of 1, 2, 4 or 8 bits, the leftmost pixel in the highest bits of each byte.
void DecodePaletteRows(const BmpHeader& header, std::span<const uint8_t> file, Bitmap24& into) {
    SizeFor(header, into);
    const std::vector<Rgb> palette = PaletteOf(header, file);
    const int bits = header.bitCount;
    const uint32_t indexMask = (uint32_t{1} << bits) - 1;
    for (int64_t row = 0; row < header.height; ++row) {
        const uint8_t* line = StoredRow(header, file, row);
        RgbRow pixels = ShownRow(header, into, row);
        for (int x = 0; x < into.Width(); ++x) {
            const int64_t bit = int64_t{x} * bits;
            const int shift = kBitsPerByte - bits - static_cast<int>(bit % kBitsPerByte);
            pixels[x] = palette[(line[bit / kBitsPerByte] >> shift) & indexMask];
        }
    }
}

// One colour channel of a 16- or 32-bit pixel, widened or narrowed to 8 bits by a shift (as Qt's
// decoder widens; a channel of more than 8 bits keeps its top 8).
class Channel {
public:
    explicit Channel(uint32_t mask)
        : mask_(mask), shift_(std::countr_zero(mask)), width_(std::popcount(mask)) {}
    uint8_t Of(uint32_t pixel) const {
        const uint32_t value = (pixel & mask_) >> shift_;
        return static_cast<uint8_t>(width_ >= kChannelBits ? value >> (width_ - kChannelBits)
                                                           : value << (kChannelBits - width_));
    }

private:
    uint32_t mask_;
    int shift_;
    int width_;
};

uint32_t StoredPixel(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint32_t{at[i]} << (kBitsPerByte * i);
    return value;
}

// The masks that pick the channels out of a 16- or 32-bit pixel.
BmpBitMasks ChannelMasks(const BmpHeader& header) {
    if (IsBitFields(header)) return header.masks;
    return header.bitCount == kHighColourBits ? kDefault16BitMasks : kDefault32BitMasks;
}

// 16- or 32-bit pixels; alpha is dropped.
void DecodeMaskedRows(const BmpHeader& header, std::span<const uint8_t> file, Bitmap24& into) {
    SizeFor(header, into);
    const BmpBitMasks masks = ChannelMasks(header);
    const Channel red(masks.red), green(masks.green), blue(masks.blue);
    const int pixelBytes = header.bitCount / kBitsPerByte;
    for (int64_t row = 0; row < header.height; ++row) {
        const uint8_t* line = StoredRow(header, file, row);
        RgbRow pixels = ShownRow(header, into, row);
        for (int x = 0; x < into.Width(); ++x) {
            const uint32_t pixel = StoredPixel(line + int64_t{x} * pixelBytes, pixelBytes);
            pixels[x] = Rgb{blue.Of(pixel), green.Of(pixel), red.Of(pixel)};
        }
    }
}

}  // namespace

void DecodeBmp(const BmpHeader& header, std::span<const uint8_t> file, Bitmap24& into) {
    if (IsRunLength(header))
        DecodeRunLengths(header, file, into);
    else if (header.bitCount <= kBmpLargestPaletteBitCount)
        DecodePaletteRows(header, file, into);
    else if (header.bitCount == kTrueColourBits)
        CopyTrueColourRows(header, file, into);
    else
        DecodeMaskedRows(header, file, into);
}

}  // namespace kensa
