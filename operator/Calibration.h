#pragma once
// Settings from sample parts: the search quality and the verdict's threshold that tell a set of
// good pictures from a set of bad ones.
//
// The rule:
//  1. The recommended search quality lies kCalibrationMargin under the strictest (highest)
//     quality at which every good picture is found OK (but not under 1): a handful of samples
//     never shows the hardest good part, and a quality at the very edge of the samples would
//     reject it. For each good picture the highest quality at which it is found is looked for
//     by halving the range 1..100; the least of those is then checked on every good picture and
//     lowered step by step until all are found, and the margin taken off.
//  2. Every picture is inspected at that quality. The bad pictures that are still found there
//     bound the verdict's threshold from below: it must lie above the best of their 判定値 and
//     at or below the worst good 判定値; the middle of that gap (rounded up) is recommended.
//  3. When no bad picture is found at that quality (or none is given), the threshold is
//     kCalibrationMargin under the worst good 判定値, but not below the quality itself.
//  4. Nothing is recommended when a good picture is not found even at quality 1, or when a
//     bad picture scores at least as well as the worst good one (the sets overlap).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <kensa/Reports.h>

namespace kensa {

constexpr int32_t kCalibrationMargin = 5;

enum class SampleKind { Good, Bad };

struct CalibrationSample {
    std::string name;
    SampleKind kind = SampleKind::Good;
    // Filled by Calibrate: the inspection at the recommended quality (or, when there is none,
    // at the lowest quality); for a good picture also the highest quality that finds it.
    InspectionReport report;
    std::optional<int32_t> highestQuality;
};

struct Calibration {
    std::optional<int32_t> strictestQuality;  // the strictest quality that finds every good picture
    std::optional<int32_t> quality;    // recommended 検索品質
    std::optional<int32_t> judgement;  // recommended 判定基準
    std::string problem;               // why nothing is recommended; empty when both are
    std::vector<CalibrationSample> samples;
};

// Inspects sample `index` at search quality `quality` with the lowest verdict threshold.
using SampleInspection = std::function<InspectionReport(size_t index, int32_t quality)>;

// Calibrates on `samples` (name and kind given); `inspect` inspects one of them.
Calibration Calibrate(std::vector<CalibrationSample> samples, const SampleInspection& inspect);

// The verdict threshold of rule 2 and 3 from the worst good 判定値 at the recommended quality
// `quality` and the best 判定値 of a bad picture found there (none: nullopt); nullopt when the
// sets overlap.
std::optional<int32_t> RecommendedJudgement(int32_t quality, int32_t worstGood, std::optional<int32_t> bestBad);

}  // namespace kensa
