/*
 * Checks a declared size against one read's rules before any decoding: first the required size,
 * then the memory budget, then any decoder limit. Pixel counts are multiplied as long double, so
 * widths and heights anywhere in int64 range cannot overflow the product.
 */
#include "pictures/PictureLimits.h"

#include <algorithm>
#include <limits>

#include <kensa/Errors.h>

namespace kensa {

namespace {

constexpr int64_t kBytesPerMegabyte = int64_t{1} << 20;

std::string Describe(DeclaredSize size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
}

// Counts wider than a picture can have are shown as the largest it can.
PictureSize Clamped(DeclaredSize size) {
    // Negative counts become 0 and counts beyond int32 range become INT32_MAX, so PictureSize can
    // carry any declared value in the mismatch report.
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    return {static_cast<int32_t>(std::clamp<int64_t>(size.width, 0, kLargest)),
            static_cast<int32_t>(std::clamp<int64_t>(size.height, 0, kLargest))};
}

void CheckRequired(const std::string& fileName, DeclaredSize size,
                   std::optional<PictureSize> required) {
    // Runs before the memory check, so a wrongly sized picture is reported as a mismatch even when
    // it is also too large.
    if (required && (size.width != required->width || size.height != required->height))
        throw PictureSizeMismatch(fileName, *required, Clamped(size));
}

void CheckMemory(const std::string& fileName, DeclaredSize size,
                 std::optional<int64_t> decoderLimitBytes) {
    const long double pixels = static_cast<long double>(size.width) * size.height;
    // Example: 8192 x 8192 is 67,108,864 pixels, times 16 is exactly the 1 GiB budget, which
    // passes; 8193 x 8192 is refused.
    if (pixels * kBytesPerPixelRead > kPictureBudgetBytes)
        throw PictureError(fileName, "the picture is " + Describe(size) +
                                         ", more than the memory limit of " +
                                         std::to_string(kPictureBudgetBytes / kBytesPerMegabyte) +
                                         " MB for reading one picture allows (" +
                                         std::to_string(kPictureBudgetBytes / kBytesPerPixelRead) +
                                         " pixels)");
    // Counts 4 bytes per pixel only. Example: with a 256 MB limit, 8192 x 8192 x 4 equals the
    // limit and passes.
    if (decoderLimitBytes &&
        pixels * kDecodedBytesPerPixel > static_cast<long double>(*decoderLimitBytes))
        throw PictureError(fileName, "the picture is " + Describe(size) +
                                         ", more than the reader's memory limit of " +
                                         std::to_string(*decoderLimitBytes / kBytesPerMegabyte) +
                                         " MB allows");
}

}  // namespace

void CheckDeclaredSize(const std::string& fileName, DeclaredSize size, const SizeRules& rules) {
    CheckRequired(fileName, size, rules.required);
    CheckMemory(fileName, size, rules.decoderLimitBytes);
}

}  // namespace kensa
