/*
 * Checks a barcode slot's settings and explains any refusal in readable text.
 * RequireBarcodeSettings runs its checks in a fixed order and throws Error at the first failure:
 * region shape, region bounds, expected text, its characters, its length, then the four numeric
 * ranges. Code39Refusal supplies the character check. It builds its message from CharacterAt and
 * Code39CharacterList, both of which read the shared Code 39 character table.
 */
#include "operator/BarcodeRules.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <kensa/Errors.h>

#include "barcode/Code39Tables.h"
#include "engine/records/WorkGeometry.h"

namespace kensa {

namespace {

constexpr size_t kShortestNamedRun = 3;  // "0-9" rather than '0', '1', '2', ...

bool IsCode39(char c) {
    return std::find(CharTable39.begin(), CharTable39.end(), c) != CharTable39.end();
}

std::string Quoted(char c) { return c == ' ' ? "space" : std::string("'") + c + "'"; }

}  // namespace

std::string Code39CharacterList() {
    std::vector<std::string> parts;
    // Walks the table once, grouping each stretch of entries whose codes rise by exactly one. The
    // index advances inside the loop body, past either a whole run or a single entry.
    for (size_t i = 0; i < CharTable39.size();) {
        size_t end = i + 1;
        while (end < CharTable39.size() && CharTable39[end] == CharTable39[end - 1] + 1) ++end;
        // A run of three or more becomes "first-last", so a run like '0','1','2' reads "0-2". A
        // run of two is listed as two single quoted characters.
        if (end - i >= kShortestNamedRun) {
            parts.push_back(std::string{CharTable39[i], '-', CharTable39[end - 1]});
            i = end;
        } else {
            parts.push_back(Quoted(CharTable39[i++]));
        }
    }
    std::string list;
    // ", " goes between parts and " and " before the last, so parts A, B and C join to "A, B and
    // C". A single part stands alone.
    for (size_t i = 0; i < parts.size(); ++i)
        list += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return list;
}

namespace {

// The character that starts at text[i], as it can be shown: a whole UTF-8 sequence, or the
// byte in hexadecimal when it starts none.
std::string CharacterAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 1;
    // Lead bytes 0xC2..0xDF, 0xE0..0xEF and 0xF0..0xF4 announce 2-, 3- and 4-byte sequences. Any
    // other byte, a stray continuation byte included, is treated alone.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    bool whole = i + length <= text.size();
    for (size_t k = 1; whole && k < length; ++k) whole = (byte(i + k) & 0xC0) == 0x80;
    // A single byte is quoted only when it is printable ASCII (0x20..0x7E). A tab becomes "the
    // byte 0x09", while the complete pair 0xC3 0xA9 is quoted whole.
    if (whole && (length > 1 || (lead >= 0x20 && lead < 0x7F)))
        return "'" + std::string(text.substr(i, length)) + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", lead);
    return std::string("the byte ") + hex;
}

}  // namespace

// Tests byte by byte, so the message names the first refused character. An empty result means
// every byte is in the Code 39 table.
std::string Code39Refusal(std::string_view text) {
    if (text.empty()) return "the text is empty, and an empty text would confirm every label";
    for (size_t i = 0; i < text.size(); ++i)
        if (!IsCode39(text[i]))
            return "Code 39 cannot carry " + CharacterAt(text, i) + "; its characters are " +
                   Code39CharacterList();
    return {};
}

namespace {

std::string RangeText(const SettingRange& range) {
    return std::to_string(range.lowest) + ".." + std::to_string(range.highest);
}

void RequireInRange(const char* what, int32_t value, const SettingRange& range) {
    if (!range.Holds(value))
        throw Error(std::string("barcode settings: ") + what + " " + std::to_string(value) + " is outside " +
                    RangeText(range));
}

}  // namespace

void RequireBarcodeSettings(const BarcodeSettings& settings) {
    const Rect& r = settings.region;
    // These are the largest right and bottom coordinates the region may take: one margin in from
    // the last pixel of the work raster, mirroring the margin on the left and top.
    constexpr int32_t kMaxX = kWorkWidth - 1 - kBarcodeRegionMargin;
    constexpr int32_t kMaxY = kWorkHeight - 1 - kBarcodeRegionMargin;
    if (r.Left > r.Right || r.Top > r.Bottom)
        throw Error("barcode settings: the region (" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ")-(" +
                    std::to_string(r.Right) + ", " + std::to_string(r.Bottom) + ") is empty");
    if (r.Left < kBarcodeRegionMargin || r.Top < kBarcodeRegionMargin || r.Right > kMaxX || r.Bottom > kMaxY)
        throw Error("barcode settings: the region (" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ")-(" +
                    std::to_string(r.Right) + ", " + std::to_string(r.Bottom) + ") must lie within (2, 2)-(" +
                    std::to_string(kMaxX) + ", " + std::to_string(kMaxY) + ") of the 320 x 240 window");
    if (settings.expected.empty()) throw Error("barcode settings: the expected text is empty");
    if (const std::string refusal = Code39Refusal(settings.expected); !refusal.empty())
        throw Error("barcode settings: the expected text: " + refusal);
    if (settings.expected.size() > static_cast<size_t>(kMaxExpectedLength))
        throw Error("barcode settings: at most " + std::to_string(kMaxExpectedLength) +
                    " characters can be checked, the expected text has " + std::to_string(settings.expected.size()));
    RequireInRange("scan lines", settings.scanLines, kScanLinesRange);
    RequireInRange("gray conversion", settings.grayConversion, kGrayConversionRange);
    RequireInRange("smoothing", settings.smoothing, kSmoothingRange);
    RequireInRange("separability", settings.separabilityPercent, kSeparabilityRange);
}

}  // namespace kensa
