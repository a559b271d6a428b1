#pragma once
// What a barcode slot may be set to: a region inside the window's smoothing margin, a text
// that a Code 39 label can carry, and the read's settings in their ranges. kensa-cli, the
// library and recipes refuse the same settings.
#include <cstdint>
#include <string>
#include <string_view>

#include <kensa/Reports.h>

namespace kensa {

// The region keeps this far from the reference window's edges (the smoothing's margin).
constexpr int32_t kBarcodeRegionMargin = 2;
// What the result packs into results[2..5].
constexpr int32_t kMaxExpectedLength = 16;

struct SettingRange {
    int32_t lowest;
    int32_t highest;
    bool Holds(int64_t value) const { return value >= lowest && value <= highest; }
};
constexpr SettingRange kScanLinesRange{1, 5};
constexpr SettingRange kGrayConversionRange{0, 2};
constexpr SettingRange kSmoothingRange{0, 3};
constexpr SettingRange kSeparabilityRange{0, 100};

// Throws Error naming the first setting that is refused.
void RequireBarcodeSettings(const BarcodeSettings& settings);

// Why `text` can never be confirmed by a Code 39 read, or empty when it can be.
std::string Code39Refusal(std::string_view text);

// The characters of Code 39 as a reader would list them: "0-9, A-Z, '-', ... and '*'".
std::string Code39CharacterList();

}  // namespace kensa
