#pragma once
// The inner loops of the ring sums. Each is compiled for any x86-64 and again for processors
// with AVX2 (the sums of products also with fused multiply-adds, and they and the runs of
// windows also for AVX-512), and the widest form the processor has is taken; all work out the
// same integers. The choice is made in plain code rather than by the loader, so the sanitizers
// see every call.
#include <cstdint>

#include "engine/tables/PolarTables.h"
#include "engine/records/WorkBuffers.h"

namespace kensa {

// Every pixel's gradient as a ring point reads it: the polar table's entry without its known
// bit, direction in angle units in the low kPolarDirectionBits bits, rounded length above them;
// row by row, p = y * 320 + x.
constexpr int kPolarDirectionBits = kPolarAngleBits;
constexpr uint32_t kPolarDirectionMask = kPolarAngleMask;

constexpr int kRingsPerSet = 5;
constexpr int kSetCells = kDirectionBins * kRingsPerSet;  // one ring set's histogram: [ring][bin]

// A ring point laid over the packed gradient raster for windows of one size class.
struct RingPoint {
    int32_t offset;  // from the window's top-left pixel in that raster
    int32_t angle;   // polar angle of the ring point
};

// Windows whose set sums are worked out together: neighbours in one row, whose ring points
// read neighbouring pixels.
constexpr int kWindowRun = 8;
// A run's cells, cell by cell: cells[c][lane] is cell c of the window `lane` places to the right
// of the first, so that the products of one cell are summed for all eight windows at once.
using RunCells = int32_t[kSetCells][kWindowRun];

// The most points one ring holds.
constexpr int kMostRingPoints = 320;
// Scratch of VoteRun: the votes of two rings, point by point and lane by lane; one ring's
// votes are worked out into one half while those of the ring before are added from the other.
struct RunVotes {
    alignas(32) uint32_t vote[2][kMostRingPoints][kWindowRun];
};

// The windows of a run that are wanted: bit l stands for the window l places to the right of
// the first.
using LaneMask = uint8_t;
constexpr LaneMask kEveryLane = 0xFF;

// Casts the votes of one ring set of the kWindowRun windows whose top-left pixel is at
// `window` and to its right: ring i has points[ringStart[i] .. ringStart[i + 1]), at most
// kMostRingPoints of them. Every cell of the windows in `lanes` is set to their votes, whatever
// it held before; those of the others hold their votes or 0. `cells` must be aligned to 64 bytes.
void VoteRun(const uint32_t* window, const RingPoint* points, const int32_t* ringStart, LaneMask lanes,
             RunCells& cells, RunVotes& votes);
// Whether VoteRun leaves out the votes of the windows not wanted, so that a run costs less the
// fewer windows it has.
bool VotesOnlyWantedLanes();

// Energy of a set's cells and their dot products with two templates, in 64-bit integers.
RingSetSums SumCellProducts(const int32_t* cells, const int32_t* first, const int32_t* second);
// The same in double precision: exact only while no partial sum can reach 2^53.
RingSetSums SumCellProductsInDouble(const int32_t* cells, const double* first, const double* second);
// SumCellProducts and SumCellProductsInDouble of every window of a run, into out[lane].
void SumRunProducts(const RunCells& cells, const int32_t* first, const int32_t* second, RingSetSums* out);
void SumRunProductsInDouble(const RunCells& cells, const double* first, const double* second, RingSetSums* out);

}  // namespace kensa
