/*
 * Calibrate works out a search quality and a 判定値 threshold from labelled pictures, through a
 * caller's inspect callback. It first finds, for each good picture, the highest quality that still
 * finds it. It then lowers the lowest of those until every good picture is found at once, and
 * backs off by kCalibrationMargin. Every picture is then inspected at that quality. The worst good
 * and the best bad judgement feed RecommendedJudgement. Any problem leaves quality and judgement
 * unset.
 */
#include "imaging/Calibration.h"

#include <algorithm>

#include "imaging/OperatorLogic.h"

namespace kensa {

namespace {

bool FoundAt(const SampleInspection& inspect, size_t index, int32_t quality) {
    return inspect(index, quality).verdict == Verdict::Ok;
}

// The highest quality in 1..100 at which sample `index` is found, by halving; nullopt when it
// is not found at 1.
std::optional<int32_t> HighestFindingQuality(const SampleInspection& inspect, size_t index) {
    // Bisection invariant: found is always a finding quality, and notFound is not (kMaxStrictness
    // + 1 is never inspected). So being found at 1 must be checked first.
    if (!FoundAt(inspect, index, kMinStrictness)) return std::nullopt;
    int32_t found = kMinStrictness;
    int32_t notFound = kMaxStrictness + 1;
    while (notFound - found > 1) {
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

}  // namespace

std::optional<int32_t> RecommendedJudgement(int32_t quality, int32_t worstGood, std::optional<int32_t> bestBad) {
    if (bestBad) {
        // A bad picture scoring at least the worst good one means no threshold separates them.
        if (*bestBad >= worstGood) return std::nullopt;
        // Midpoint, rounded up: bestBad 40, worstGood 61 gives 40 + 22 / 2 = 51.
        return *bestBad + (worstGood - *bestBad + 1) / 2;
    }
    // Without bad pictures, the threshold is kept between the quality (at least kMinStrictness)
    // and kMaxStrictness.
    return std::clamp(worstGood - kCalibrationMargin, std::max(quality, kMinStrictness), kMaxStrictness);
}

Calibration Calibrate(std::vector<CalibrationSample> samples, const SampleInspection& inspect) {
    Calibration result;
    result.samples = std::move(samples);
    std::vector<CalibrationSample>& all = result.samples;
    std::optional<int32_t> quality;
    // The scan stops at the first good picture that cannot be found.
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
        while (*quality > kMinStrictness && !FindsEveryGood(all, inspect, *quality)) --*quality;
        // Checked again, since the loop also ends at kMinStrictness without success.
        if (FindsEveryGood(all, inspect, *quality)) {
            result.strictestQuality = quality;
            quality = std::max(kMinStrictness, *quality - kCalibrationMargin);
            // More lenient finds more, as a rule; a sample where it does not lowers it further.
            while (*quality > kMinStrictness && !FindsEveryGood(all, inspect, *quality)) --*quality;
        } else {
            result.problem = "no search quality finds every good picture at once";
            quality.reset();
        }
    }

    std::optional<int32_t> worstGood, bestBad;
    const CalibrationSample* bestBadSample = nullptr;
    const CalibrationSample* worstGoodSample = nullptr;
    for (size_t i = 0; i < all.size(); ++i) {
        CalibrationSample& sample = all[i];
        // Every picture gets a report, even after a problem; without a quality it is inspected at
        // kMinStrictness.
        sample.report = inspect(i, quality.value_or(kMinStrictness));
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
    // Without a quality, or with no good picture inspected Ok, the result carries no judgement.
    if (!quality || !worstGood) return result;
    result.judgement = RecommendedJudgement(*quality, *worstGood, bestBad);
    if (!result.judgement) {
        // bestBadSample is set here, since only a bestBad makes RecommendedJudgement give nullopt.
        result.problem = "the good and the bad pictures overlap: the bad picture " + bestBadSample->name +
                         " scores 判定値 " + std::to_string(*bestBad) + ", the good picture " +
                         worstGoodSample->name + " " + std::to_string(*worstGood);
        return result;
    }
    result.quality = quality;
    return result;
}

}  // namespace kensa
