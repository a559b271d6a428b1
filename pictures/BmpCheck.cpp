/*
 * Validates a whole bitmap file in two stages. CheckBmpHeaders parses the headers, checks that
 * they fit the file and then checks their field values, and returns the header. CheckBmpData takes
 * that header, checks the layout it gives the file, and then checks the pixel data by run-length
 * or palette-index rules. Each stage reports its first defect by throwing.
 */
#include "pictures/BmpCheck.h"

#include <optional>

#include "pictures/BmpHeaderRules.h"
#include "pictures/BmpLayoutRules.h"
#include "pictures/BmpPaletteIndices.h"
#include "pictures/BmpRunLengths.h"

namespace kensa {

namespace {

BmpHeader ParseOrRefuse(std::span<const uint8_t> file) {
    const std::optional<BmpHeader> header = ParseBmpHeader(file.data(), file.size());
    if (!header) throw BmpFormatError("the file does not start with a bitmap file header");
    return *header;
}

void CheckPixelData(const BmpHeader& header, std::span<const uint8_t> file) {
    if (IsRunLength(header))
        CheckRunLengthData(header, PixelDataOf(header, file));
    else
        CheckPaletteIndices(header, PixelDataOf(header, file));
}

}  // namespace

void ValidateBmp(std::span<const uint8_t> file) { CheckBmpData(CheckBmpHeaders(file), file); }

BmpHeader CheckBmpHeaders(std::span<const uint8_t> file) {
    const BmpHeader header = ParseOrRefuse(file);
    CheckBmpHeadersFit(header, static_cast<int64_t>(file.size()));
    CheckBmpHeaderFields(header);
    return header;
}

void CheckBmpData(const BmpHeader& header, std::span<const uint8_t> file) {
    CheckBmpDataFits(header, static_cast<int64_t>(file.size()));
    CheckPixelData(header, file);
}

}  // namespace kensa
