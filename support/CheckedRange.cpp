#include "support/CheckedRange.h"

#include <cstdio>
#include <limits>
#include <string>

#include <kensa/Errors.h>

namespace kensa {

namespace {

constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();

[[noreturn]] void Refuse(std::string_view what, const std::string& value) {
    throw Error(std::string(what) + " comes to " + value + ", outside the 32-bit range " +
                     std::to_string(kLowest) + ".." + std::to_string(kHighest));
}

std::string ExtendedText(long double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1Lf", x);
    return text;
}

}  // namespace

bool FitsInt32(int64_t v) { return v >= kLowest && v <= kHighest; }

int32_t FitInt32(int64_t v, std::string_view what) {
    if (!FitsInt32(v)) Refuse(what, std::to_string(v));
    return static_cast<int32_t>(v);
}

bool RoundsInto(long double x, int32_t lo, int32_t hi) {
    // Trunc cuts toward zero: Trunc(h) >= lo means h > lo - 1 for lo <= 0 but h >= lo above
    // it, and Trunc(h) <= hi means h < hi + 1 for hi >= 0 but h <= hi below it. A NaN fails.
    const long double h = x + 0.5L;
    const long double l = lo;
    const long double u = hi;
    const bool aboveLo = lo <= 0 ? h > l - 1 : h >= l;
    const bool belowHi = hi >= 0 ? h < u + 1 : h <= u;
    return aboveLo && belowHi;
}

bool RoundsIntoInt32(long double x) {
    return RoundsInto(x, static_cast<int32_t>(kLowest), static_cast<int32_t>(kHighest));
}

int32_t RoundHalfUpChecked(long double x, std::string_view what) {
    if (!RoundsIntoInt32(x)) Refuse(what, ExtendedText(x));
    return static_cast<int32_t>(x + 0.5L);
}

}  // namespace kensa
