#pragma once
// The fields of a Windows bitmap file's headers and the layout they give the file: where the
// palette and the pixel data lie and how many bytes they take. Standard library only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pictures/PictureDataError.h"

namespace kensa {

constexpr size_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kBmpCoreHeaderBytes = 12;  // the old OS/2 header with 16-bit sizes
constexpr uint32_t kBmpLargestInfoHeaderBytes = 124;

// Bytes at the start of a file that ParseBmpHeader needs at most to see every header field.
constexpr size_t kBmpHeaderProbeBytes = kBmpFileHeaderBytes + kBmpLargestInfoHeaderBytes;

// Pictures of at most this many bits per pixel are palette pictures.
constexpr int kBmpLargestPaletteBitCount = 8;

constexpr uint32_t kBmpUncompressed = 0;
constexpr uint32_t kBmpRunLength8 = 1;
constexpr uint32_t kBmpRunLength4 = 2;
constexpr uint32_t kBmpBitFields = 3;
constexpr uint32_t kBmpAlphaBitFields = 6;

// A defect in a bitmap file's bytes. what() tells what is wrong, without the file's name.
using BmpFormatError = PictureDataError;

struct BmpBitMasks {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t alpha = 0;
};

// Fields the file does not hold read as 0.
struct BmpHeader {
    uint32_t fileSize = 0;    // as the file header states it
    uint32_t dataOffset = 0;  // where the pixel data starts
    uint32_t infoSize = 0;    // size of the info header that follows the file header
    int64_t width = 0;        // as stored: negative only in a damaged file
    int64_t height = 0;       // rows, whatever the direction they are stored in
    bool topDown = false;     // the first stored row is the top one
    uint32_t planes = 0;
    int bitCount = 0;
    uint32_t compression = 0;
    uint32_t dataSize = 0;  // size of the pixel data as the header states it (0: not given)
    int64_t xPixelsPerMetre = 0;
    int64_t yPixelsPerMetre = 0;
    uint32_t coloursUsed = 0;  // 0: as many as the bit count can address
    BmpBitMasks masks;         // for bit-field compression only
};

// Reads the file header and the info header from the first `count` bytes of a file; empty when
// they do not start a bitmap file.
std::optional<BmpHeader> ParseBmpHeader(const uint8_t* bytes, size_t count);

bool IsValidBitCount(int bitCount);
bool IsRunLength(const BmpHeader& header);
bool IsBitFields(const BmpHeader& header);
bool HasCoreHeader(const BmpHeader& header);

// Where the headers end, with the bit masks that follow a 40-byte info header.
int64_t HeadersEnd(const BmpHeader& header);

// Number of palette entries and the bytes each takes (3 after the core header, else 4).
int64_t PaletteEntries(const BmpHeader& header);
int64_t PaletteEntryBytes(const BmpHeader& header);

// The row a stored row shows, counted from the top of the picture.
int64_t RowFromTop(const BmpHeader& header, int64_t storedRow);

// Bytes of one stored uncompressed row, padded to whole 32-bit words.
int64_t RowBytes(const BmpHeader& header);

// Where the pixel data lies in `file`: from the stated offset (which must lie in the file) to the
// end of the file, or for run-length data to the end the header states where it states one.
std::span<const uint8_t> PixelDataOf(const BmpHeader& header, std::span<const uint8_t> file);

// A whole bitmap file made of a bitmap without its file header (a DIB): the file header is put in
// front, with the pixel data starting right after the headers and the palette.
std::vector<uint8_t> WithBmpFileHeader(std::span<const uint8_t> headerless);

// The file size the pixel data needs, as far as the header tells it: exact for uncompressed
// data, the stated data size for run-length data; empty when the header does not tell or names a
// bit count no bitmap has.
std::optional<int64_t> RequiredFileSize(const BmpHeader& header);

}  // namespace kensa
