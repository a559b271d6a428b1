/*
 * Reads the little-endian fields of a bitmap's file header and info header into BmpHeader, and
 * derives the file's layout from them: where the headers, palette and pixel data end, how rows are
 * stored, and how large the file must be. Past the size and signature test, reading never fails:
 * fields that neither the bytes nor the stated header size cover read as 0. Range checks are left
 * to callers.
 */
#include "pictures/BmpHeader.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kensa {

namespace {

// The info header starts with its own size, so these 4 bytes must follow the file header before
// anything can be parsed.
constexpr size_t kInfoSizeBytes = 4;
constexpr uint32_t kBitMaskBytes = 4;
constexpr uint32_t kInfoHeaderBytes = 40;  // the common header after which masks may follow

// Field offsets in the file header, the core header and the other info headers.
constexpr size_t kFileSizeField = 2;
constexpr size_t kDataOffsetField = 10;
constexpr size_t kCoreWidthField = 4;
constexpr size_t kCoreHeightField = 6;
constexpr size_t kCorePlanesField = 8;
constexpr size_t kCoreBitCountField = 10;
constexpr size_t kWidthField = 4;
constexpr size_t kHeightField = 8;
constexpr size_t kPlanesField = 12;
constexpr size_t kBitCountField = 14;
constexpr size_t kCompressionField = 16;
constexpr size_t kDataSizeField = 20;
constexpr size_t kXDensityField = 24;
constexpr size_t kYDensityField = 28;
constexpr size_t kColoursUsedField = 32;
constexpr size_t kRedMaskField = 40;
constexpr size_t kGreenMaskField = 44;
constexpr size_t kBlueMaskField = 48;
constexpr size_t kAlphaMaskField = 52;

constexpr std::array<int, 7> kBitCounts = {1, 2, 4, 8, 16, 24, 32};

void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t ReadU16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

uint32_t ReadU32(const uint8_t* p) { return ReadU16(p) | ReadU16(p + 2) << 16; }

// Little-endian fields of a block of bytes; those past its end read as 0.
class Fields {
public:
    Fields(const uint8_t* bytes, size_t count) : bytes_(bytes), count_(count) {}
    uint32_t U16(size_t offset) const { return Holds(offset, 2) ? ReadU16(bytes_ + offset) : 0; }
    uint32_t U32(size_t offset) const { return Holds(offset, 4) ? ReadU32(bytes_ + offset) : 0; }
    // Reinterprets the 32 bits as signed, so 0xFFFFFF9C reads as -100.
    int64_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }

private:
    bool Holds(size_t offset, size_t size) const { return offset + size <= count_; }
    const uint8_t* bytes_;
    size_t count_;
};

// Only a 40-byte info header has its masks after it: 12 bytes for three masks, or 16 with alpha.
// Other sizes add nothing.
int64_t MaskBytesAfterInfoHeader(const BmpHeader& header) {
    if (header.infoSize != kInfoHeaderBytes) return 0;
    if (header.compression == kBmpBitFields) return 3 * kBitMaskBytes;
    if (header.compression == kBmpAlphaBitFields) return 4 * kBitMaskBytes;
    return 0;
}

void ReadCoreHeader(const Fields& info, BmpHeader& header) {
    header.width = info.U16(kCoreWidthField);
    header.height = info.U16(kCoreHeightField);
    header.planes = info.U16(kCorePlanesField);
    header.bitCount = static_cast<int>(info.U16(kCoreBitCountField));
}

// A negative height marks top-down rows. Negating in int64 turns a height of -2147483648 into
// 2147483648 rows without overflow.
void ReadInfoHeader(const Fields& info, BmpHeader& header) {
    header.width = info.I32(kWidthField);
    const int64_t height = info.I32(kHeightField);
    header.topDown = height < 0;
    header.height = height < 0 ? -height : height;
    header.planes = info.U16(kPlanesField);
    header.bitCount = static_cast<int>(info.U16(kBitCountField));
    header.compression = info.U32(kCompressionField);
    header.dataSize = info.U32(kDataSizeField);
    header.xPixelsPerMetre = info.I32(kXDensityField);
    header.yPixelsPerMetre = info.I32(kYDensityField);
    header.coloursUsed = info.U32(kColoursUsedField);
}

// The masks sit at the same place whether the header holds them or they follow a 40-byte one.
void ReadBitMasks(const Fields& info, BmpHeader& header) {
    if (!IsBitFields(header)) return;
    header.masks.red = info.U32(kRedMaskField);
    header.masks.green = info.U32(kGreenMaskField);
    header.masks.blue = info.U32(kBlueMaskField);
    header.masks.alpha = info.U32(kAlphaMaskField);
}

}  // namespace

std::optional<BmpHeader> ParseBmpHeader(const uint8_t* bytes, size_t count) {
    // Needs the 14-byte file header, the 4-byte size field and the BM signature.
    if (count < kBmpFileHeaderBytes + kInfoSizeBytes || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    const Fields file(bytes, count);
    BmpHeader header;
    header.fileSize = file.U32(kFileSizeField);
    header.dataOffset = file.U32(kDataOffsetField);
    header.infoSize = file.U32(kBmpFileHeaderBytes);
    const size_t available = count - kBmpFileHeaderBytes;
    const uint8_t* infoStart = bytes + kBmpFileHeaderBytes;
    if (HasCoreHeader(header)) {
        // Fields beyond the stated header size read as 0 even when the file holds more bytes, as
        // fields beyond the end of the given bytes do.
        ReadCoreHeader(Fields(infoStart, std::min<size_t>(available, header.infoSize)), header);
        return header;
    }
    ReadInfoHeader(Fields(infoStart, std::min<size_t>(available, header.infoSize)), header);
    // The masks may lie past the stated header. A 40-byte header with bit fields gives an extent
    // of 52, so red, green and blue are read and alpha, at 52, reads 0. Alpha bit fields give 56.
    const int64_t maskExtent = header.infoSize + MaskBytesAfterInfoHeader(header);
    ReadBitMasks(Fields(infoStart, static_cast<size_t>(std::min<int64_t>(available, maskExtent))),
                 header);
    return header;
}

bool IsValidBitCount(int bitCount) {
    return std::find(kBitCounts.begin(), kBitCounts.end(), bitCount) != kBitCounts.end();
}

bool IsRunLength(const BmpHeader& header) {
    return header.compression == kBmpRunLength8 || header.compression == kBmpRunLength4;
}

bool IsBitFields(const BmpHeader& header) {
    return header.compression == kBmpBitFields || header.compression == kBmpAlphaBitFields;
}

bool HasCoreHeader(const BmpHeader& header) { return header.infoSize == kBmpCoreHeaderBytes; }

int64_t HeadersEnd(const BmpHeader& header) {
    return int64_t{kBmpFileHeaderBytes} + header.infoSize + MaskBytesAfterInfoHeader(header);
}

// A nonzero colour count wins even above 8 bits. Otherwise a 4-bit picture has 16 entries and a
// 24-bit one has none.
int64_t PaletteEntries(const BmpHeader& header) {
    if (header.coloursUsed != 0) return header.coloursUsed;
    if (header.bitCount < 1 || header.bitCount > kBmpLargestPaletteBitCount) return 0;
    return int64_t{1} << header.bitCount;
}

int64_t PaletteEntryBytes(const BmpHeader& header) { return HasCoreHeader(header) ? 3 : 4; }

// Bottom-up files store the last row first: with 100 rows, stored row 0 is row 99 from the top.
int64_t RowFromTop(const BmpHeader& header, int64_t storedRow) {
    return header.topDown ? storedRow : header.height - 1 - storedRow;
}

int64_t RowBytes(const BmpHeader& header) {
    const int64_t rowBits = header.width * header.bitCount;  // at most 2^31 * 2^16
    // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words,
    // 12 bytes.
    return (rowBits + 31) / 32 * 4;
}

std::span<const uint8_t> PixelDataOf(const BmpHeader& header, std::span<const uint8_t> file) {
    const std::span<const uint8_t> rest = file.subspan(header.dataOffset);
    // Run-length data stops at the stated data size, clamped to the bytes the file holds.
    if (!IsRunLength(header) || header.dataSize == 0) return rest;
    return rest.first(std::min<size_t>(rest.size(), header.dataSize));
}

std::vector<uint8_t> WithBmpFileHeader(std::span<const uint8_t> headerless) {
    std::vector<uint8_t> file(kBmpFileHeaderBytes + headerless.size());
    file[0] = 'B';
    file[1] = 'M';
    std::copy(headerless.begin(), headerless.end(), file.begin() + kBmpFileHeaderBytes);
    constexpr int64_t kLargestField = std::numeric_limits<uint32_t>::max();
    // The file size field is 32 bits, so larger sizes are stored as its largest value.
    WriteU32(&file[kFileSizeField],
             static_cast<uint32_t>(std::min<int64_t>(file.size(), kLargestField)));
    // The data offset is filled in only when the result parses; otherwise it stays 0.
    if (const std::optional<BmpHeader> header = ParseBmpHeader(file.data(), file.size())) {
        // An 8-bit picture with a 40-byte header and no colour count gets 14 + 40 + 256 * 4 =
        // 1078.
        const int64_t dataOffset =
            HeadersEnd(*header) + PaletteEntries(*header) * PaletteEntryBytes(*header);
        WriteU32(&file[kDataOffsetField],
                 static_cast<uint32_t>(std::min(dataOffset, kLargestField)));
    }
    return file;
}

std::optional<int64_t> RequiredFileSize(const BmpHeader& header) {
    if (!IsValidBitCount(header.bitCount)) return std::nullopt;
    // For run-length data only the stated data size tells how far the data reaches, so without it
    // no size is required.
    if (IsRunLength(header)) {
        if (header.dataSize == 0) return std::nullopt;
        return int64_t{header.dataOffset} + header.dataSize;
    }
    if (header.compression != kBmpUncompressed && !IsBitFields(header)) return std::nullopt;
    // A product too large to count is a size no file can have.
    int64_t dataBytes = 0;
    // An overflowing total returns the largest int64, which exceeds any file size, so the file
    // counts as truncated.
    if (__builtin_mul_overflow(RowBytes(header), header.height, &dataBytes))
        return std::numeric_limits<int64_t>::max();
    // For example, 3 pixels of 24 bits in 2 rows at offset 54 need 54 + 12 * 2 = 78 bytes.
    return int64_t{header.dataOffset} + dataBytes;
}

}  // namespace kensa
