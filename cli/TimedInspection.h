#pragma once
// One inspection of the working slot with its search time measured to the microsecond.
#include <chrono>
#include <cstdint>
#include <string>

#include "imaging/ImageProcess.h"

namespace kensa::cli {

struct TimedInspection {
    int32_t code = -1;  // ImagingProcessing's result; -1 when the slot is not registered
    std::chrono::microseconds takt{0};
};

// The inspect command's steps (thresholds from the quality text, then the engine's search),
// with a steady clock read just before and just after the engine call. DataInit is left to
// the caller.
TimedInspection RunTimedInspection(TImageProcess& engine, const std::string& qualityText);

// Seconds with six decimals: 281234 us gives "0.281234".
std::string SecondsText(std::chrono::microseconds duration);

}  // namespace kensa::cli
