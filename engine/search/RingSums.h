#pragma once
// The search's view of the ring descriptors: for a window position and a ring set, the set's
// energy and its dot products with the two template squares, from the votes of that set alone.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/search/RingKernels.h"
#include "engine/records/SlotTable.h"
#include "engine/records/WorkBuffers.h"
#include "support/ZeroedAllocation.h"

namespace kensa {

class RingSums {
public:
    RingSums();

    // Fills the packed gradient raster from the two gradient rasters through the polar
    // tables. A component outside the tables gives length 0: such a pixel votes nothing.
    void BuildGradientPolar(const Raster& gradientX, const Raster& gradientY, int32_t threads);
    // Forgets every cached sum (a new picture or template).
    void Forget();
    // Whether set k of position p is cached, and its sums when it is.
    bool Ready(int32_t p, int k) const { return (state_->ready[p] >> k) & 1u; }
    const RingSetSums& Cached(int32_t p, int k) const { return state_->sums[k][p]; }
    const uint32_t* GradientPolar() const { return state_->polar; }

    // Lays the ring points of every set over the working raster for windows of class
    // `sizeClass`, and takes the template squares of `slot` apart set by set.
    void Prepare(int32_t sizeClass, const InspectionSlot& slot);

    // The sums of set k of the window with top-left (x, y), cached. Reads the packed
    // gradients; the window must lie inside the working raster. Safe to call from several
    // threads for different positions.
    const RingSetSums& Ensure(int32_t x, int32_t y, int k) const;
    // Ensure of set k for every window of `positions` (position indices in increasing order),
    // on `threads` threads. Where enough of a row's neighbours are wanted they are worked out as
    // one run. After each row, on the thread that ensured it, afterRow(first, end) is called for
    // the indices [first, end) of `positions` in that row, while their sums are fresh in the cache.
    void EnsureAll(const std::vector<int32_t>& positions, int k, int32_t threads,
                   const std::function<void(int32_t, int32_t)>& afterRow);

private:
    // The set's points grouped ring by ring: ring i holds points[ringStart[i] .. ringStart[i + 1]).
    struct SetStencil {
        std::vector<RingPoint> points;
        std::array<int32_t, kRingsPerSet + 1> ringStart{};
    };
    using SetCells = std::array<int32_t, kSetCells>;  // [ring * kDirectionBins + bin]

    RingSetSums Compute(int32_t x, int32_t y, int k) const;
    // Energy and dot products of one set's cells.
    RingSetSums SumProducts(const int32_t* cells, int k) const;
    // Compute for those of the kWindowRun windows from (x, y) to the right that are in `lanes`,
    // into out[lane]; the others' out[lane] may hold anything.
    void ComputeRun(int32_t x, int32_t y, int k, LaneMask lanes, RingSetSums* out) const;

    // EnsureAll for `count` positions of one row, in increasing order.
    void EnsureRow(const int32_t* positions, int32_t count, int k);

    // Set by set, the cached sums of each position (valid where bit k of ready[p] is set), and
    // the packed gradient raster.
    struct Cache {
        RingSetSums sums[kRingSets][kPositionCount];
        uint8_t ready[kPositionCount];
        uint32_t polar[kWorkWidth * kWorkHeight];
    };
    ZeroedBuffer<Cache> state_;

    int32_t lastRunColumn_ = 0;  // the last left column a run may start at
    std::array<SetStencil, kRingSets> stencils_;
    std::array<std::array<SetCells, kRingSets>, 2> templateCells_{};
    // The same cells as doubles, when every product and sum stays exact in double precision.
    bool exactInDouble_ = false;
    std::array<std::array<std::array<double, kSetCells>, kRingSets>, 2> templateDoubles_{};
};

// Cumulative energy of sets 0..k from that of sets 0..k-1 (0 before set 0) and the energy
// of set k alone, summed in extended precision and kept as a double.
inline double AddEnergy(double previous, int64_t setEnergy) {
    return static_cast<double>(static_cast<long double>(previous) + setEnergy);
}

}  // namespace kensa
