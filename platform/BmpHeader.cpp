/*
 * Reads the size fields of a bitmap file's headers and works out how many bytes the file needs for
 * its pixel data. ParseBmpHeader reads the 14-byte file header. It then reads either the 12-byte
 * core header with 16-bit sizes or a longer info header with signed 32-bit sizes. Compression and
 * data size are read only when both the stated header size and the bytes given reach those fields.
 * RequiredFileSize turns a parsed header into a file size according to its compression.
 */
#include "platform/BmpHeader.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kensa {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;  // the old OS/2 header with 16-bit sizes
// Sixteen bytes reach just past the 2-byte bit count at offset 14, the last field read
// unconditionally.
constexpr uint32_t kMinInfoHeaderBytes = 16;
constexpr uint32_t kCompressionFieldEnd = 20;  // info header bytes up to the compression field
constexpr uint32_t kDataSizeFieldEnd = 24;

constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRunLength8 = 1;
constexpr uint32_t kRunLength4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

uint32_t ReadU16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

// Little-endian: bytes 0x10 0x00 0x00 0x00 read as 16.
uint32_t ReadU32(const uint8_t* p) { return ReadU16(p) | ReadU16(p + 2) << 16; }

// The field is reinterpreted as signed, so 0xFFFFFF9C reads as -100.
int64_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }

// Its inputs come from ReadI32, so the largest magnitude is 2^31 and negating cannot overflow
// int64_t.
int64_t Magnitude(int64_t v) { return v < 0 ? -v : v; }

constexpr std::array<int, 7> kBitCounts = {1, 2, 4, 8, 16, 24, 32};

bool IsKnownBitCount(int bitCount) {
    return std::find(kBitCounts.begin(), kBitCounts.end(), bitCount) != kBitCounts.end();
}

}  // namespace

std::optional<BmpHeader> ParseBmpHeader(const uint8_t* bytes, size_t count) {
    // Needs the file header, the 4-byte info size field after it, and the "BM" signature.
    if (count < kFileHeaderBytes + 4 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    BmpHeader header;
    header.dataOffset = ReadU32(bytes + 10);
    const uint8_t* info = bytes + kFileHeaderBytes;
    const uint32_t infoSize = ReadU32(info);
    const size_t available = count - kFileHeaderBytes;
    // Core header: width at 4, height at 6, bit count at 10; compression stays 0 (uncompressed)
    // and data size stays 0.
    if (infoSize == kCoreHeaderBytes && available >= kCoreHeaderBytes) {
        header.width = ReadU16(info + 4);
        header.height = ReadU16(info + 6);
        header.bitCount = static_cast<int>(ReadU16(info + 10));
        return header;
    }
    // A stated size below the fields read next, or fewer bytes than that, means the data is not a
    // usable bitmap header.
    if (infoSize < kMinInfoHeaderBytes || available < kMinInfoHeaderBytes) return std::nullopt;
    // Negative heights mark top-down rows; only the row count is kept.
    header.width = Magnitude(ReadI32(info + 4));
    header.height = Magnitude(ReadI32(info + 8));
    header.bitCount = static_cast<int>(ReadU16(info + 14));
    // Both checks matter: a 16-byte header has no compression field even when more bytes follow
    // it, and a short buffer lacks it whatever the header claims.
    if (infoSize >= kCompressionFieldEnd && available >= kCompressionFieldEnd)
        header.compression = ReadU32(info + 16);
    if (infoSize >= kDataSizeFieldEnd && available >= kDataSizeFieldEnd)
        header.dataSize = ReadU32(info + 20);
    return header;
}

std::optional<int64_t> RequiredFileSize(const BmpHeader& header) {
    if (!IsKnownBitCount(header.bitCount)) return std::nullopt;
    switch (header.compression) {
        case kUncompressed:
        case kBitFields:
        case kAlphaBitFields: {
            // Rows are padded to whole 32-bit words. A product too large to count is a size no
            // file can have.
            const int64_t rowBits = header.width * header.bitCount;  // at most 2^31 * 32
            // Example: width 3 at 24 bits is 72 bits, rounded up to 96 bits, which is 12 bytes per
            // row.
            const int64_t rowBytes = (rowBits + 31) / 32 * 4;
            int64_t dataBytes = 0;
            if (__builtin_mul_overflow(rowBytes, header.height, &dataBytes))
                return std::numeric_limits<int64_t>::max();
            return int64_t{header.dataOffset} + dataBytes;
        }
        case kRunLength8:
        case kRunLength4:
            // Run-length data size does not follow from the dimensions, so only a stated size can
            // give an answer; 0 means it is unstated.
            if (header.dataSize == 0) return std::nullopt;
            return int64_t{header.dataOffset} + header.dataSize;
        default:
            // Any other compression code gives no size.
            return std::nullopt;
    }
}

}  // namespace kensa
