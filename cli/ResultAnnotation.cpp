#include "cli/ResultAnnotation.h"

#include <algorithm>

#include "imaging/OperatorLogic.h"

namespace kensa::cli {

namespace {

constexpr int32_t kFound = 1;
constexpr int32_t kNotFound = 2;
constexpr int kFirstCorner = 8;  // intDt[8..15]: x, y of the four corners
constexpr int kCorners = 4;
constexpr char kDisagreement = '\0';  // where the scan lines read different characters
constexpr char kShownForDisagreement = '?';

// The window's banner texts and colours.
const std::string kOkPrefix = "OK  ";
const std::string kNg = "NG";
const std::string kNgPrefix = kNg + "  ";  // a barcode verdict is followed by its text
const std::string kNotJudged = "判定なし";
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

std::vector<TPoint> FoundOutline(const TImageData& record) {
    std::vector<TPoint> corners;
    for (int i = 0; i < kCorners; ++i)
        corners.push_back({record.intDt[kFirstCorner + 2 * i], record.intDt[kFirstCorner + 2 * i + 1]});
    return corners;
}

}  // namespace

Annotation InspectionAnnotation(const TImageData& record, int32_t code,
                                std::chrono::microseconds takt) {
    if (code == kNotFound) return {{}, kNg, kRed};
    if (code != kFound) return {{}, kNotJudged, kWhite};
    // The window's millisecond clock: whole milliseconds.
    const auto elapsedMs = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(takt).count());
    const InspectionResult result = ComputeInspectionResult(record, 0, elapsedMs);
    return {FoundOutline(record), kOkPrefix + result.line, kLime};
}

Annotation BarcodeAnnotation(const TBoundRect& region, const std::string& text,
                             std::span<const std::string> lines, bool confirmed) {
    std::string shown = lines.size() == 1 ? lines.front() : text;
    std::replace(shown.begin(), shown.end(), kDisagreement, kShownForDisagreement);
    const std::vector<TPoint> corners{
        {region.X1, region.Y1}, {region.X2, region.Y1}, {region.X2, region.Y2}, {region.X1, region.Y2}};
    return {corners, (confirmed ? kOkPrefix : kNgPrefix) + shown, confirmed ? kLime : kRed};
}

}  // namespace kensa::cli
