/*
 * Reads the picture sizes declared in PNG and JPEG headers without decoding the pixels.
 * WalkPngChunks steps from chunk to chunk by each chunk's length field, checking that length
 * against the bytes left before moving on. It takes the size from the first chunk, which must be a
 * 13-byte IHDR, and stops at IEND. JpegDeclaredSize skips marker segments by their lengths until
 * the first frame header and reads its width and height. It returns empty instead of throwing
 * whenever the bytes run out. Both read their fields as big-endian numbers.
 */
#include "pictures/PictureHeaders.h"

#include <algorithm>
#include <array>
#include <string>

namespace kensa {

namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A chunk: its data length, its type, the data, a checksum.
constexpr size_t kChunkLengthBytes = 4;
constexpr size_t kChunkTypeBytes = 4;
// Example: a chunk with 13 data bytes takes 25 bytes of the file.
constexpr size_t kChunkFrameBytes = kChunkLengthBytes + kChunkTypeBytes + 4;
constexpr uint32_t kImageHeaderBytes = 13;

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kTemporary = 0x01;
constexpr uint8_t kFirstRestart = 0xD0;
constexpr uint8_t kLastRestart = 0xD7;
constexpr uint8_t kFirstFrame = 0xC0;
constexpr uint8_t kLastFrame = 0xCF;
// Markers in the frame range that are not frame headers: Huffman tables, the reserved JPG
// extension, arithmetic coding conditions.
constexpr std::array<uint8_t, 3> kNotFrames = {0xC4, 0xC8, 0xCC};
// In a frame header, after the segment length: sample precision, then height and width.
constexpr size_t kFrameHeightField = 3;
constexpr size_t kFrameWidthField = 5;

// The first byte is widened before shifting, so the pair 0x01 0x02 gives 258.
uint32_t BigEndian16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t BigEndian32(const uint8_t* p) { return BigEndian16(p) << 16 | BigEndian16(p + 2); }

// Replaces any byte that is not an ASCII letter with '?', so a damaged type still prints as
// readable text in the error message.
std::string ChunkType(const uint8_t* type) {
    std::string name;
    for (size_t i = 0; i < kChunkTypeBytes; ++i) {
        const bool letter = (type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z');
        name += letter ? static_cast<char>(type[i]) : '?';
    }
    return name;
}

bool IsType(const uint8_t* type, const char* name) {
    return std::equal(type, type + kChunkTypeBytes, name);
}

bool IsFrameHeader(uint8_t marker) {
    return marker >= kFirstFrame && marker <= kLastFrame &&
           std::find(kNotFrames.begin(), kNotFrames.end(), marker) == kNotFrames.end();
}

// Markers with no length field after them; the walk goes straight on to the next marker.
bool StandsAlone(uint8_t marker) {
    return marker == kTemporary || marker == kStartOfImage ||
           (marker >= kFirstRestart && marker <= kLastRestart);
}

}  // namespace

bool IsPng(std::span<const uint8_t> file) {
    return file.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), file.begin());
}

bool IsJpeg(std::span<const uint8_t> file) {
    return file.size() >= 2 && file[0] == kMarkerPrefix && file[1] == kStartOfImage;
}

DeclaredSize WalkPngChunks(std::span<const uint8_t> file) {
    DeclaredSize size;
    size_t at = kPngSignature.size();
    for (bool first = true;; first = false) {
        // The file must hold at least the 8 signature bytes. After that, each step adds no more
        // than the bytes checked to follow, so `at` never passes the end and `left` cannot wrap.
        const size_t left = file.size() - at;
        if (left < kChunkFrameBytes)
            throw PictureDataError("the PNG file is cut short: it ends before its IEND chunk");
        const uint32_t length = BigEndian32(&file[at]);
        const uint8_t* type = &file[at + kChunkLengthBytes];
        const size_t dataLeft = left - kChunkFrameBytes;
        // The comparison uses the remaining count rather than adding `length` to `at`, so a huge
        // claimed length cannot overflow. Example: in a 100-byte file at byte 8, left is 92 and
        // dataLeft 80, so a length of 81 is refused.
        if (length > dataLeft)
            throw PictureDataError("the PNG data is damaged or cut short: its " + ChunkType(type) +
                                   " chunk at byte " + std::to_string(at) + " claims " +
                                   std::to_string(length) + " bytes of data but only " +
                                   std::to_string(dataLeft) + " follow");
        const uint8_t* data = type + kChunkTypeBytes;
        if (first) {
            if (!IsType(type, "IHDR") || length != kImageHeaderBytes)
                throw PictureDataError("the PNG data is damaged: it does not start with its " +
                                       std::to_string(kImageHeaderBytes) + "-byte IHDR chunk");
            // IHDR's data starts with the width and then the height, each 4 bytes.
            size = {BigEndian32(data), BigEndian32(data + 4)};
        }
        // Tested after the IHDR rule, so a file whose first chunk is IEND is refused as lacking
        // IHDR.
        if (IsType(type, "IEND")) return size;
        at += kChunkFrameBytes + length;
    }
}

std::optional<DeclaredSize> JpegDeclaredSize(std::span<const uint8_t> file) {
    // The file must already be known to start with FF D8, as IsJpeg checks.
    size_t at = 2;  // after the start-of-image marker
    for (;;) {
        while (at < file.size() && file[at] != kMarkerPrefix) ++at;  // stray bytes
        while (at < file.size() && file[at] == kMarkerPrefix) ++at;  // fill bytes
        if (at >= file.size()) return std::nullopt;
        const uint8_t marker = file[at++];
        if (StandsAlone(marker)) continue;
        // An end-of-image or start-of-scan marker before any frame header means no size can be
        // read here. Fewer than 2 bytes left means no length field.
        if (marker == kEndOfImage || marker == kStartOfScan || file.size() - at < 2)
            return std::nullopt;
        const uint32_t length = BigEndian16(&file[at]);
        if (IsFrameHeader(marker)) {
            // `at` points at the length field; the width fills offsets 5 and 6. Both the segment
            // length and the remaining file must reach past offset 6, so both width bytes lie
            // inside the segment and the file.
            if (length <= kFrameWidthField + 1 || file.size() - at <= kFrameWidthField + 1)
                return std::nullopt;
            return DeclaredSize{BigEndian16(&file[at + kFrameWidthField]),
                                BigEndian16(&file[at + kFrameHeightField])};
        }
        // The length counts its own two bytes, so adding it to the position of the length field
        // lands on the byte after the segment.
        at += length;
    }
}

}  // namespace kensa
