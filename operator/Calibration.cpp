/*
 * Derives a recommended search quality and verdict threshold from labelled samples through a
 * caller-supplied inspection callback. For each good sample it finds the highest quality that
 * still finds it, then takes the least of these and lowers it until every good sample is found
 * together. It then subtracts the margin and inspects all samples at that quality. The worst good
 * and best bad 判定値 among the samples found go to RecommendedJudgement. A problem at any step
 * empties the quality, yet the samples are still inspected at quality 1 so every report is filled.
 */
#include "operator/Calibration.h"

#include <algorithm>

#include "operator/OperatorLogic.h"

namespace kensa {

namespace {

bool FoundAt(const SampleInspection& inspect, size_t index, int32_t quality) {
    return inspect(index, quality).verdict == Verdict::Ok;
}

// The highest quality in 1..100 at which sample `index` is found, by halving; nullopt when it
// is not found at 1.
std::optional<int32_t> HighestFindingQuality(const SampleInspection& inspect, size_t index) {
    if (!FoundAt(inspect, index, kMinStrictness)) return std::nullopt;
    int32_t found = kMinStrictness;
    // found always holds a quality that finds the sample, and notFound one that does not; 101
    // stands above the range. This presumes that a sample found at one quality is found at every
    // lower one.
    int32_t notFound = kMaxStrictness + 1;
    while (notFound - found > 1) {
        // Example: for a sample found up to 63, the middles 51, 76, 63, 69, 66 and 64 leave found
        // 63 and notFound 64, which ends the loop.
        const int32_t middle = found + (notFound - found) / 2;
        (FoundAt(inspect, index, middle) ? found : notFound) = middle;
    }
    return found;
}

bool FindsEveryGood(const std::vector<CalibrationSample>& samples, const SampleInspection& inspect,
                    int32_t quality) {
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i].kind == SampleKind::Good && !FoundAt(inspect, i, quality)) return false;
    return true;
}

// Inspects every sample at `quality` into its report; whether every good one is found.
bool InspectAll(std::vector<CalibrationSample>& samples, const SampleInspection& inspect, int32_t quality) {
    bool everyGood = true;
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i].report = inspect(i, quality);
        if (samples[i].kind == SampleKind::Good && samples[i].report.verdict != Verdict::Ok) everyGood = false;
    }
    return everyGood;
}

}  // namespace

std::optional<int32_t> RecommendedJudgement(int32_t quality, int32_t worstGood, std::optional<int32_t> bestBad) {
    if (bestBad) {
        if (*bestBad >= worstGood) return std::nullopt;
        // Takes the middle of the gap, rounded up. bestBad 40 with worstGood 61 gives 40 + 22/2 =
        // 51, and bestBad 60 with worstGood 61 gives 61.
        return *bestBad + (worstGood - *bestBad + 1) / 2;
    }
    // This branch runs when no bad sample was found. worstGood 80 at quality 45 gives 75,
    // worstGood 48 at quality 45 gives 45, and the result never exceeds 100.
    return std::clamp(worstGood - kCalibrationMargin, std::max(quality, kMinStrictness), kMaxStrictness);
}

Calibration Calibrate(std::vector<CalibrationSample> samples, const SampleInspection& inspect) {
    Calibration result;
    result.samples = std::move(samples);
    std::vector<CalibrationSample>& all = result.samples;
    std::optional<int32_t> quality;
    // The loop stops at the first good sample not found even at quality 1. The reset below then
    // drops any quality gathered before it.
    for (size_t i = 0; i < all.size() && result.problem.empty(); ++i) {
        if (all[i].kind != SampleKind::Good) continue;
        all[i].highestQuality = HighestFindingQuality(inspect, i);
        if (all[i].highestQuality)
            quality = std::min(quality.value_or(kMaxStrictness), *all[i].highestQuality);
        else
            result.problem = "the good picture " + all[i].name + " is not found even at search quality 1";
    }
    if (!quality && result.problem.empty()) result.problem = "no good picture was given";
    if (!result.problem.empty()) quality.reset();
    if (quality) {
        bool found = FindsEveryGood(all, inspect, *quality);
        while (!found && *quality > kMinStrictness) found = FindsEveryGood(all, inspect, --*quality);
        if (found) {
            result.strictestQuality = quality;
            // strictestQuality keeps the value before the margin. The recommendation drops by
            // kCalibrationMargin but not below 1, so 3 becomes 1.
            quality = std::max(kMinStrictness, *quality - kCalibrationMargin);
        } else {
            result.problem = "no search quality finds every good picture at once";
            quality.reset();
        }
    }
    // The reports at the recommended quality. More lenient finds more, as a rule; a sample
    // where it does not lowers the quality further.
    bool everyGood = InspectAll(all, inspect, quality.value_or(kMinStrictness));
    while (quality && *quality > kMinStrictness && !everyGood) everyGood = InspectAll(all, inspect, --*quality);

    // Only samples found OK at the final quality count here. A bad sample not found there does not
    // bound the threshold, and a good one not found is left out of worstGood.
    std::optional<int32_t> worstGood, bestBad;
    const CalibrationSample* bestBadSample = nullptr;
    const CalibrationSample* worstGoodSample = nullptr;
    for (const CalibrationSample& sample : all) {
        if (sample.report.verdict != Verdict::Ok) continue;
        const int32_t judgement = sample.report.judgement;
        if (sample.kind == SampleKind::Good && (!worstGood || judgement < *worstGood)) {
            worstGood = judgement;
            worstGoodSample = &sample;
        }
        if (sample.kind == SampleKind::Bad && (!bestBad || judgement > *bestBad)) {
            bestBad = judgement;
            bestBadSample = &sample;
        }
    }
    // Returns with no recommendation when there is no quality, or when no good sample was found OK
    // at it.
    if (!quality || !worstGood) return result;
    result.judgement = RecommendedJudgement(*quality, *worstGood, bestBad);
    if (!result.judgement) {
        result.problem = "the good and the bad pictures overlap: the bad picture " + bestBadSample->name +
                         " scores 判定値 " + std::to_string(*bestBad) + ", the good picture " +
                         worstGoodSample->name + " " + std::to_string(*worstGood);
        return result;
    }
    result.quality = quality;
    return result;
}

}  // namespace kensa
