#pragma once
// Polar lookup tables, ring and annulus point sets, and the size-class tables.
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace kensa {

constexpr std::array<int32_t, 5> TmpSize{21, 41, 61, 81, 101};
constexpr std::array<int32_t, 5> TmpHalf{10, 20, 30, 40, 50};
constexpr std::array<int32_t, 5> RingLast{4, 9, 14, 19, 24};
constexpr std::array<int32_t, 25> RingRadius{2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26,
                                             28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48, 50};

// The first ring of ring set k (its rings run from there to RingLast[k]).
inline constexpr int FirstRingOf(int k) { return k == 0 ? 0 : RingLast[k - 1] + 1; }

// Shift from the 101 x 101 ring stencil to a window of class s.
inline constexpr int32_t WindowShift(int s) { return 50 - TmpHalf[s]; }
// Shift used with the annulus sets for class s.
inline constexpr int32_t AnnulusShift(int s) { return 100 - 2 * TmpHalf[s]; }

constexpr int32_t kGradientLimit = 1020;
constexpr int kPolarSide = 2 * kGradientLimit + 1;  // 2041
constexpr int32_t kLongestGradientLength = 1442;  // the length of (1020, 1020)

// A gradient the polar table holds: both components within ±kGradientLimit.
inline bool InsideGradientLimits(int gx, int gy) {
    return gx >= -kGradientLimit && gx <= kGradientLimit && gy >= -kGradientLimit && gy <= kGradientLimit;
}

extern int32_t FullTurn;

// One entry per gradient (gx, gy), [gx + 1020][gy + 1020]: its direction in angle units in
// the low kPolarAngleBits bits and its rounded length above them. An entry is worked out the
// first time it is read, so only the part of the table that pictures reach is ever computed or
// takes memory; 0 stands for "not yet worked out" (bit kPolarKnownBit is set in every entry
// that is). Entries are written with the one value they can have, so threads that read and
// fill at once only ever see 0 or that value.
constexpr int kPolarAngleBits = 20;
constexpr uint32_t kPolarAngleMask = (1u << kPolarAngleBits) - 1;
constexpr int kPolarLengthBits = 11;
constexpr uint32_t kPolarLengthMask = (1u << kPolarLengthBits) - 1;
constexpr uint32_t kPolarKnownBit = 1u << 31;
extern uint32_t PolarTbl[kPolarSide][kPolarSide];

// The table entry of (gx, gy) worked out from scratch, without the table.
uint32_t ComputePolarEntry(int gx, int gy);

// Direction and length of (gx, gy), both components within ±kGradientLimit.
inline uint32_t PolarEntry(int gx, int gy) {
    std::atomic_ref<uint32_t> entry(PolarTbl[gx + kGradientLimit][gy + kGradientLimit]);
    uint32_t value = entry.load(std::memory_order_relaxed);
    if (value == 0) [[unlikely]] {
        value = ComputePolarEntry(gx, gy);
        entry.store(value, std::memory_order_relaxed);
    }
    return value;
}
// The length of (gx, gy) rounded half up, as the table holds it: the whole part s of the root,
// plus one when the root is at least s + 1/2, that is when gx² + gy² > s² + s (both sides whole
// numbers). Doubles take the root of numbers this small exactly enough for its whole part.
inline int32_t RoundedLength(int gx, int gy) {
    const int32_t squared = gx * gx + gy * gy;
    const int32_t s = static_cast<int32_t>(std::sqrt(static_cast<double>(squared)));
    return s + (squared > s * s + s ? 1 : 0);
}
inline int32_t AngleOf(int gx, int gy) { return static_cast<int32_t>(PolarEntry(gx, gy) & kPolarAngleMask); }
inline int32_t DistOf(int gx, int gy) {
    return static_cast<int32_t>((PolarEntry(gx, gy) >> kPolarAngleBits) & kPolarLengthMask);
}

// Capacities hold exactly what the fixed rasterisation produces (3676 ring points,
// 13216 annulus points); the builders check them.
constexpr int kRingPtCapacity = 3701;
constexpr int kAnnPtCapacity = 13216;

extern int32_t RingPtX[kRingPtCapacity];
extern int32_t RingPtY[kRingPtCapacity];
extern int32_t RingPtR[kRingPtCapacity];
extern int32_t RingPtAng[kRingPtCapacity];
extern int32_t RingSetEnd[5];

extern int32_t AnnPtX[kAnnPtCapacity];
extern int32_t AnnPtY[kAnnPtCapacity];
extern int32_t AnnPtAng[2][kAnnPtCapacity];
extern int32_t AnnSetEnd[5];

// Sets FullTurn and asks for huge pages for the polar table, which fills itself as it is read
// (run once when the main window is created).
void PreparePolarTables();
// Builds the ring and annulus point sets (run once when the main window is first shown).
void BuildPointSets();

inline int32_t SetBegin(const int32_t (&ends)[5], int k) { return k == 0 ? 0 : ends[k - 1]; }

}  // namespace kensa
