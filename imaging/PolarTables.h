#pragma once
// Polar lookup tables, ring and annulus point sets, and the size-class tables.
#include <array>
#include <cstdint>

namespace kensa {

constexpr std::array<int32_t, 5> TmpSize{21, 41, 61, 81, 101};
constexpr std::array<int32_t, 5> TmpHalf{10, 20, 30, 40, 50};
constexpr std::array<int32_t, 5> RingLast{4, 9, 14, 19, 24};
constexpr std::array<int32_t, 25> RingRadius{2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26,
                                             28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48, 50};

// Shift from the 101 x 101 ring stencil to a window of class s.
inline constexpr int32_t WindowShift(int s) { return 50 - TmpHalf[s]; }
// Shift used with the annulus sets for class s.
inline constexpr int32_t AnnulusShift(int s) { return 100 - 2 * TmpHalf[s]; }

constexpr int32_t kGradientLimit = 1020;
constexpr int kPolarSide = 2 * kGradientLimit + 1;  // 2041

extern int32_t FullTurn;
// [gx + 1020][gy + 1020]
extern int32_t AngleTbl[kPolarSide][kPolarSide];
extern int32_t DistTbl[kPolarSide][kPolarSide];

inline int32_t AngleOf(int gx, int gy) { return AngleTbl[gx + kGradientLimit][gy + kGradientLimit]; }
inline int32_t DistOf(int gx, int gy) { return DistTbl[gx + kGradientLimit][gy + kGradientLimit]; }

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

// Fills FullTurn, AngleTbl and DistTbl (run once when the main window is created).
void FillPolarTables();
// Builds the ring and annulus point sets (run once when the main window is first shown).
void BuildPointSets();

inline int32_t SetBegin(const int32_t (&ends)[5], int k) { return k == 0 ? 0 : ends[k - 1]; }

}  // namespace kensa
