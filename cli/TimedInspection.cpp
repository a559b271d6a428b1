/*
 * Runs one inspection of the session's working record and times only the engine's search call with
 * a steady clock. The thresholds are parsed and set before the first clock read, so that work is
 * not part of the takt.
 */
#include "cli/TimedInspection.h"

#include <cstdio>

#include "cli/Session.h"
#include "imaging/OperatorLogic.h"

namespace kensa::cli {

namespace {
constexpr int32_t kRegisteredMode = 3;
constexpr long long kMicrosecondsPerSecond = 1'000'000;
}  // namespace

TimedInspection RunTimedInspection(TImageProcess& engine, const std::string& qualityText) {
    using Clock = std::chrono::steady_clock;
    TimedInspection run;
    TImageData& record = Session::WorkingRecord();
    // A record with a mode below 3 gets the default run back: code -1, takt zero, and no search.
    if (record.Mode < kRegisteredMode) return run;
    SetThresholds(record, ParseQuality(qualityText));
    const Clock::time_point start = Clock::now();
    run.code = engine.ImagingProcessing(PrcDataCount - 1);
    const Clock::time_point end = Clock::now();
    run.takt = std::chrono::duration_cast<std::chrono::microseconds>(end - start);
    return run;
}

std::string SecondsText(std::chrono::microseconds duration) {
    const auto us = static_cast<long long>(duration.count());
    char text[32];
    // Integer division and remainder split the count: 1500000 us gives 1 and 500000, printed as
    // "1.500000".
    std::snprintf(text, sizeof text, "%lld.%06lld", us / kMicrosecondsPerSecond,
                  us % kMicrosecondsPerSecond);
    return text;
}

}  // namespace kensa::cli
