#pragma once
// Results that must fit the engine's 32-bit integers but are worked out from values that
// records and callers may hold anywhere in the 32-bit range: computed in 64-bit or extended
// arithmetic and narrowed here, with a Error where no 32-bit result exists.
#include <cstdint>
#include <string_view>

namespace kensa {

// True when v has a 32-bit value.
bool FitsInt32(int64_t v);
// v as a 32-bit integer. Throws Error naming `what` and v when it does not fit.
int32_t FitInt32(int64_t v, std::string_view what);

// Trunc(x + 0.5), exactly as RoundHalfUp, when that has a 32-bit result. Throws Error
// naming `what` and x otherwise (also for a NaN).
int32_t RoundHalfUpChecked(long double x, std::string_view what);

// True when Trunc(x + 0.5) lies in lo..hi, so that it can be converted without overflow.
bool RoundsInto(long double x, int32_t lo, int32_t hi);
// True when Trunc(x + 0.5) has a 32-bit value.
bool RoundsIntoInt32(long double x);

}  // namespace kensa
