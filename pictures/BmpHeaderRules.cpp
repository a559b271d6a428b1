/*
 * Checks a parsed header's fields one rule at a time: planes, bit count, size, compression and the
 * bit count it allows, row order, densities, palette size and bit masks. The order fixes which
 * defect is reported when several exist. Each rule throws BmpFormatError with the values it found.
 */
#include "pictures/BmpHeaderRules.h"

#include <array>
#include <bit>
#include <charconv>
#include <string>

namespace kensa {

namespace {

constexpr uint32_t kOs2ShortHeaderBytes = 16;
constexpr uint32_t kOs2HeaderBytes = 64;

// Ten million pixels per metre are pixels of 0.1 micrometre, finer than light can resolve.
constexpr int64_t kMostPixelsPerMetre = 10'000'000;

struct NamedMask {
    const char* name;
    uint32_t bits;
};

// Eight hex digits hold any 32-bit value. to_chars writes lowercase without a prefix, so 0x7C00
// prints as 0x7c00.
std::string Hex(uint32_t value) {
    std::array<char, 8> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
    return "0x" + std::string(digits.data(), end);
}

void CheckPlanes(const BmpHeader& header) {
    if (header.planes != 1)
        throw BmpFormatError("the header gives " + std::to_string(header.planes) +
                             " colour planes where a bitmap has 1");
}

void CheckBitCount(const BmpHeader& header) {
    if (!IsValidBitCount(header.bitCount))
        throw BmpFormatError("bit count " + std::to_string(header.bitCount) + " is not valid");
}

void CheckDimensions(const BmpHeader& header) {
    if (header.width <= 0)
        throw BmpFormatError("width " + std::to_string(header.width) +
                             " is not a positive number of pixels");
    // The height was stored as its magnitude, so only 0 is left to refuse; the width keeps its
    // sign.
    if (header.height == 0) throw BmpFormatError("height 0 leaves the picture without rows");
}

bool IsOs2InfoHeader(const BmpHeader& header) {
    return header.infoSize == kOs2ShortHeaderBytes || header.infoSize == kOs2HeaderBytes;
}

const char* MethodName(const BmpHeader& header) {
    if (header.compression == kBmpRunLength8) return "RLE8";
    if (header.compression == kBmpRunLength4) return "RLE4";
    return "bit-field";
}

// Uncompressed pictures accept every bit count, which CheckBitCount has already limited.
bool CodesBitCount(const BmpHeader& header) {
    if (header.compression == kBmpRunLength8) return header.bitCount == 8;
    if (header.compression == kBmpRunLength4) return header.bitCount == 4;
    if (IsBitFields(header)) return header.bitCount == 16 || header.bitCount == 32;
    return true;
}

// OS/2 headers give the numbers after run-length coding to other methods than Windows does.
void CheckCompression(const BmpHeader& header) {
    const bool known = header.compression == kBmpUncompressed || IsRunLength(header) ||
                       (IsBitFields(header) && !IsOs2InfoHeader(header));
    if (!known)
        throw BmpFormatError("compression method " + std::to_string(header.compression) +
                             " is not supported");
    // For example, RLE8 with 4-bit pixels is refused here.
    if (!CodesBitCount(header))
        throw BmpFormatError(std::string(MethodName(header)) + " compression cannot hold " +
                             std::to_string(header.bitCount) + "-bit pixels");
}

void CheckRowOrder(const BmpHeader& header) {
    if (header.topDown && IsRunLength(header))
        throw BmpFormatError("top-down bitmaps cannot be RLE-compressed");
}

void CheckDensity(const char* direction, int64_t pixelsPerMetre) {
    // A value of 0 passes. A negative value comes from the signed reading of the field.
    if (pixelsPerMetre < 0 || pixelsPerMetre > kMostPixelsPerMetre)
        throw BmpFormatError(std::string("the ") + direction + " density of " +
                             std::to_string(pixelsPerMetre) +
                             " pixels per metre is not plausible");
}

void CheckPaletteSize(const BmpHeader& header) {
    if (header.bitCount > kBmpLargestPaletteBitCount) return;
    // An 8-bit picture addresses 256 colours, so a stated count of 300 is refused.
    const int64_t addressable = int64_t{1} << header.bitCount;
    if (header.coloursUsed > addressable)
        throw BmpFormatError("a palette of " + std::to_string(header.coloursUsed) +
                             " colours is too large for " + std::to_string(header.bitCount) +
                             "-bit pixels");
}

// A mask must be one run of set bits inside the pixel.
void CheckMaskShape(const NamedMask& mask, int bitCount) {
    const std::string which = std::string("the ") + mask.name + " bit mask";
    // The empty case must come first: countr_zero of 0 is 32, and shifting a 32-bit value by 32 is
    // undefined.
    if (mask.bits == 0) throw BmpFormatError(which + " is empty");
    const uint32_t run = mask.bits >> std::countr_zero(mask.bits);
    // After the shift a single run has the form 2^k - 1, and only such values give 0 when ANDed
    // with one more. For example, 0x03E0 shifts to 0x1F, and 0x1F & 0x20 = 0. But 0x0505 stays
    // 0x505, and 0x505 & 0x506 = 0x504, so it is refused.
    if ((run & (run + 1)) != 0)
        throw BmpFormatError(which + " " + Hex(mask.bits) + " is not one run of bits");
    // The bitCount < 32 guard avoids a shift by 32. A 16-bit picture with mask 0x10000 is refused.
    if (bitCount < 32 && (mask.bits >> bitCount) != 0)
        throw BmpFormatError(which + " " + Hex(mask.bits) + " does not fit in " +
                             std::to_string(bitCount) + "-bit pixels");
}

void CheckBitMasks(const BmpHeader& header) {
    if (!IsBitFields(header)) return;
    const std::array<NamedMask, 4> masks = {{{"red", header.masks.red},
                                       {"green", header.masks.green},
                                       {"blue", header.masks.blue},
                                       {"alpha", header.masks.alpha}}};
    // Three masks are checked when alpha is 0; a nonzero alpha mask is checked like the others.
    const size_t used = header.masks.alpha == 0 ? 3 : 4;  // alpha is optional
    for (size_t i = 0; i < used; ++i) CheckMaskShape(masks[i], header.bitCount);
    // Each pair is tested once: three masks give 3 pairs, four give 6.
    for (size_t i = 0; i < used; ++i)
        for (size_t j = i + 1; j < used; ++j)
            if ((masks[i].bits & masks[j].bits) != 0)
                throw BmpFormatError(std::string("the ") + masks[i].name + " and " +
                                     masks[j].name + " bit masks overlap");
}

}  // namespace

// CheckBmpHeaders calls this after CheckBmpHeadersFit, so the fields tested here come from bytes
// the file holds.
void CheckBmpHeaderFields(const BmpHeader& header) {
    CheckPlanes(header);
    CheckBitCount(header);
    CheckDimensions(header);
    CheckCompression(header);
    CheckRowOrder(header);
    CheckDensity("horizontal", header.xPixelsPerMetre);
    CheckDensity("vertical", header.yPixelsPerMetre);
    CheckPaletteSize(header);
    CheckBitMasks(header);
}

}  // namespace kensa
