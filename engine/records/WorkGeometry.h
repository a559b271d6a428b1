#pragma once
// The engine's working raster and the shapes of its descriptors.
#include <cstdint>

namespace kensa {

constexpr int kWorkWidth = 320;
constexpr int kWorkHeight = 240;
constexpr int kPositionCount = 76801;  // p = y * 320 + x, plus one spare entry
constexpr int kDirectionBins = 36;
constexpr int kRadiusColumns = 51;
constexpr int kRingSets = 5;

inline int32_t PositionIndex(int x, int y) { return y * kWorkWidth + x; }

// Votes of one window: [direction bin][ring radius].
using VoteHistogram = int32_t[kDirectionBins][kRadiusColumns];

}  // namespace kensa
