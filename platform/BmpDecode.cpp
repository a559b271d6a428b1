#include "platform/BmpDecode.h"

#include <cstring>
#include <vector>

#include "platform/BmpRunLengths.h"

namespace kensa {

namespace {

constexpr int kTrueColourBits = 24;
constexpr size_t kBytesPerPixel = 3;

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

// Gives `into` the picture's size (throwing KensaError before any change if it is too large);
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

}  // namespace

bool DecodesBmpItself(const BmpHeader& header) {
    return IsRunLength(header) ||
           (header.compression == kBmpUncompressed && header.bitCount == kTrueColourBits);
}

void DecodeBmp(const BmpHeader& header, std::span<const uint8_t> file, Bitmap24& into) {
    if (IsRunLength(header))
        DecodeRunLengths(header, file, into);
    else
        CopyTrueColourRows(header, file, into);
}

}  // namespace kensa
