#include "platform/BmpDecode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/BmpRunLengths.h"

namespace kensa {

namespace {

constexpr int kTrueColourBits = 24;
constexpr int kTwoBitPalette = 2;
constexpr size_t kBytesPerPixel = 3;
constexpr int kBitsPerByte = 8;
constexpr int kChannelBits = 8;

// The OS/2 2.x short header and the Windows headers of 52 and 56 bytes (with the colour masks and
// the alpha mask in the header): valid, but Qt's decoder refuses them.
constexpr std::array<uint32_t, 3> kHeadersQtLacks = {16, 52, 56};

// The colour skipped run-length pixels take.
constexpr uint8_t kSkippedPixelIndex = 0;

std::vector<Rgb> PaletteOf(const BmpHeader& header, std::span<const uint8_t> file) {
    const int64_t entries = PaletteEntries(header);
    const int64_t entryBytes = PaletteEntryBytes(header);
    std::vector<Rgb> palette(static_cast<size_t>(entries));
    const uint8_t* entry = file.data() + HeadersEnd(header);
    for (Rgb& colour : palette) {
        colour = Rgb{entry[0], entry[1], entry[2]};  // stored blue, green, red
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
    const uint8_t* stored = file.data() + header.dataOffset;
    const int64_t rowBytes = RowBytes(header);
    const size_t pixelBytes = static_cast<size_t>(into.Width()) * kBytesPerPixel;
    for (int64_t row = 0; row < header.height; ++row)
        std::memcpy(into.ScanLine(static_cast<int>(RowFromTop(header, row))),
                    stored + row * rowBytes, pixelBytes);
}

// Palette indices of `bitCount` bits, the leftmost pixel in the highest bits of each byte.
void DecodePaletteRows(const BmpHeader& header, std::span<const uint8_t> file, Bitmap24& into) {
    SizeFor(header, into);
    const std::vector<Rgb> palette = PaletteOf(header, file);
    const uint8_t* stored = file.data() + header.dataOffset;
    const int64_t rowBytes = RowBytes(header);
    const int bits = header.bitCount;
    const uint32_t indexMask = (uint32_t{1} << bits) - 1;
    for (int64_t row = 0; row < header.height; ++row) {
        const uint8_t* line = stored + row * rowBytes;
        RgbRow pixels = into.ScanLine(static_cast<int>(RowFromTop(header, row)));
        for (int x = 0; x < into.Width(); ++x) {
            const int64_t bit = int64_t{x} * bits;
            const int shift = kBitsPerByte - bits - static_cast<int>(bit % kBitsPerByte);
            pixels[x] = palette[(line[bit / kBitsPerByte] >> shift) & indexMask];
        }
    }
}

// One colour channel of a bit-field pixel, widened or narrowed to 8 bits by a shift (Qt's
// decoder widens the same way, but gives 0 for a channel of more than 8 bits in some layouts).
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

// 16- or 32-bit pixels whose channels the masks pick out; alpha is dropped.
void DecodeBitFieldRows(const BmpHeader& header, std::span<const uint8_t> file, Bitmap24& into) {
    SizeFor(header, into);
    const Channel red(header.masks.red), green(header.masks.green), blue(header.masks.blue);
    const uint8_t* stored = file.data() + header.dataOffset;
    const int64_t rowBytes = RowBytes(header);
    const int pixelBytes = header.bitCount / kBitsPerByte;
    for (int64_t row = 0; row < header.height; ++row) {
        const uint8_t* line = stored + row * rowBytes;
        RgbRow pixels = into.ScanLine(static_cast<int>(RowFromTop(header, row)));
        for (int x = 0; x < into.Width(); ++x) {
            const uint32_t pixel = StoredPixel(line + int64_t{x} * pixelBytes, pixelBytes);
            pixels[x] = Rgb{blue.Of(pixel), green.Of(pixel), red.Of(pixel)};
        }
    }
}

// Info headers of these sizes hold nothing Qt's decoder needs that a 40-byte header lacks, but
// Qt's decoder does not take them.
bool HasHeaderQtLacks(const BmpHeader& header) {
    return std::find(kHeadersQtLacks.begin(), kHeadersQtLacks.end(), header.infoSize) !=
           kHeadersQtLacks.end();
}

}  // namespace

bool DecodesBmpItself(const BmpHeader& header) {
    if (IsRunLength(header)) return true;
    if (header.compression == kBmpUncompressed)
        return header.bitCount == kTrueColourBits || header.bitCount == kTwoBitPalette ||
               (HasHeaderQtLacks(header) && header.bitCount <= kBmpLargestPaletteBitCount);
    return IsBitFields(header) || HasHeaderQtLacks(header);
}

void DecodeBmp(const BmpHeader& header, std::span<const uint8_t> file, Bitmap24& into) {
    if (IsRunLength(header))
        DecodeRunLengths(header, file, into);
    else if (IsBitFields(header))
        DecodeBitFieldRows(header, file, into);
    else if (header.bitCount == kTrueColourBits)
        CopyTrueColourRows(header, file, into);
    else
        DecodePaletteRows(header, file, into);
}

}  // namespace kensa
