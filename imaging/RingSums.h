#pragma once
// The search's view of the ring descriptors: for a window position and a ring set, the set's
// energy and its dot products with the two template squares, from the votes of that set alone.
#include <array>
#include <cstdint>
#include <vector>

#include "imaging/ImageData.h"

namespace kensa {

constexpr int kRingsPerSet = 5;
constexpr int kSetCells = kDirectionBins * kRingsPerSet;  // one ring set's histogram

// Fills GradientPolar from imgGradX and imgGradY through the polar tables. A component
// outside the tables gives length 0: such a pixel votes nothing.
void BuildGradientPolar(int32_t threads);

class RingSums {
public:
    // Lays the ring points of every set over the working raster for windows of class
    // `sizeClass`, and takes the template squares of `slot` apart set by set.
    void Prepare(int32_t sizeClass, const TImgPrcData& slot);

    // The sums of set k of the window with top-left (x, y), cached in SetSums. Reads
    // GradientPolar; the window must lie inside the working raster. Safe to call from several
    // threads for different positions.
    const RingSetSums& Ensure(int32_t x, int32_t y, int k) const;

private:
    struct SetStencil {
        std::vector<int32_t> offset;  // from the window's top-left pixel in GradientPolar
        std::vector<int32_t> angle;   // polar angle of the ring point
        std::vector<int32_t> ring;    // index of the point's ring within the set
    };
    using SetCells = std::array<int32_t, kSetCells>;  // [bin * kRingsPerSet + ring]

    RingSetSums Compute(int32_t x, int32_t y, int k) const;

    std::array<SetStencil, kRingSets> stencils_;
    std::array<std::array<SetCells, kRingSets>, 2> templateCells_{};
};

// Cumulative energy of sets 0..k from that of sets 0..k-1 (0 before set 0) and the energy
// of set k alone, summed in extended precision and kept as a double.
inline double AddEnergy(double previous, int64_t setEnergy) {
    return static_cast<double>(static_cast<long double>(previous) + setEnergy);
}

}  // namespace kensa
