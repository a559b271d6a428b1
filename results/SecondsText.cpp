/*
 * Formats a microsecond count with integer division and remainder as seconds and six digits, so
 * 1500000 us gives "1.500000".
 */
#include "results/SecondsText.h"

#include <cstdio>


namespace kensa {

namespace {
constexpr long long kMicrosecondsPerSecond = 1'000'000;
}  // namespace

std::string SecondsText(std::chrono::microseconds duration) {
    const auto us = static_cast<long long>(duration.count());
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%06lld", us / kMicrosecondsPerSecond,
                  us % kMicrosecondsPerSecond);
    return text;
}

}  // namespace kensa
