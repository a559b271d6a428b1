#pragma once
// The engine's integer units and its one rounding rule.
#include <cstdint>

namespace kensa {

// Trunc(x + 0.5) with Trunc cutting toward zero: half up for positive x, toward zero for
// negative x.
inline int32_t RoundHalfUp(long double x) { return static_cast<int32_t>(x + 0.5L); }

// Similarities and correlations are kept as integers times 100000.
constexpr long double kScoreScale = 100000.0L;
inline int32_t ScoreOf(double w) { return RoundHalfUp(w * kScoreScale); }
// Angles are kept as integers in 1/100000 radian.
constexpr long double kAngleUnitsPerRadian = 100000.0L;

}  // namespace kensa
