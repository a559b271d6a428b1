/*
 * Checks that the parts a parsed header describes fit the file's actual size. CheckBmpHeadersFit
 * runs before the field rules and needs only the header. CheckBmpDataFits runs after them and
 * checks, in order, where the palette lies, where the pixel data starts, the size the data needs
 * and the sizes the headers state.
 */
#include "pictures/BmpLayoutRules.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace kensa {

namespace {

// The core header, the OS/2 2.x headers (short and full), and the Windows headers up to version 5.
constexpr std::array<uint32_t, 8> kInfoHeaderSizes = {12, 16, 40, 52, 56, 64, 108, 124};

std::string Bytes(int64_t count) { return std::to_string(count) + " bytes"; }

void CheckInfoHeaderSize(const BmpHeader& header) {
    if (std::find(kInfoHeaderSizes.begin(), kInfoHeaderSizes.end(), header.infoSize) ==
        kInfoHeaderSizes.end())
        throw BmpFormatError("info header size " + std::to_string(header.infoSize) +
                             " is not valid");
}

void CheckPaletteBeforeData(const BmpHeader& header) {
    // An 8-bit picture with a 40-byte header and 256 entries needs 14 + 40 + 1024 = 1078 bytes, so
    // data starting at 1000 is refused.
    const int64_t paletteEnd =
        HeadersEnd(header) + PaletteEntries(header) * PaletteEntryBytes(header);
    if (paletteEnd > header.dataOffset)
        throw BmpFormatError("the headers and palette take " + Bytes(paletteEnd) +
                             " but the pixel data starts at byte " +
                             std::to_string(header.dataOffset));
}

void CheckDataStartsInFile(const BmpHeader& header, int64_t fileSize) {
    // The data must start before the end, so the subspan PixelDataOf takes lies within the file
    // and is not empty.
    if (header.dataOffset >= fileSize)
        throw BmpFormatError("the pixel data starts at byte " +
                             std::to_string(header.dataOffset) + " but the file has only " +
                             Bytes(fileSize));
}

void CheckNotTruncated(const BmpHeader& header, int64_t fileSize) {
    const std::optional<int64_t> required = RequiredFileSize(header);
    // When the header does not tell a required size, nothing is checked here.
    if (required && *required > fileSize)
        throw BmpFormatError("the file is truncated: its picture needs " + Bytes(*required) +
                             " but the file has only " + std::to_string(fileSize));
}

void CheckStatedDataSize(const BmpHeader& header, int64_t fileSize) {
    // This is positive, since the data was already found to start inside the file. A stated size
    // of 0 always passes.
    const int64_t following = fileSize - header.dataOffset;
    if (header.dataSize > following)
        throw BmpFormatError("the header gives " + Bytes(header.dataSize) +
                             " of pixel data but only " + std::to_string(following) +
                             " follow its start");
}

void CheckStatedFileSize(const BmpHeader& header, int64_t fileSize) {
    // A stated size smaller than the file passes; only a larger one is refused.
    if (header.fileSize > fileSize)
        throw BmpFormatError("the file header gives a file size of " + Bytes(header.fileSize) +
                             " but the file has only " + std::to_string(fileSize));
}

}  // namespace

void CheckBmpHeadersFit(const BmpHeader& header, int64_t fileSize) {
    CheckInfoHeaderSize(header);
    // Fields past the file's end were read as 0, so a file whose headers would reach there is
    // refused.
    if (HeadersEnd(header) > fileSize)
        throw BmpFormatError("the file ends inside its headers: they take " +
                             Bytes(HeadersEnd(header)) + " but the file has only " +
                             std::to_string(fileSize));
}

void CheckBmpDataFits(const BmpHeader& header, int64_t fileSize) {
    CheckPaletteBeforeData(header);
    CheckDataStartsInFile(header, fileSize);
    CheckNotTruncated(header, fileSize);
    CheckStatedDataSize(header, fileSize);
    CheckStatedFileSize(header, fileSize);
}

}  // namespace kensa
