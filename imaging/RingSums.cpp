/*
 * Turns the working raster's gradients into packed polar words, then, for a window position and a
 * ring set, adds the gradient lengths at the set's stencil points into a direction-by-ring
 * histogram and compares it with the slot's two template histograms. BuildGradientPolar must fill
 * GradientPolar, and Prepare must lay out the stencils for the size class and slot, before Ensure
 * is called. Ensure keeps each result in SetSums, marked by one bit per set in SetSumsReady, so
 * those bits must be cleared whenever the raster or the stencils change.
 */
#include "imaging/RingSums.h"

#include "imaging/Parallel.h"
#include "imaging/PolarTables.h"
#include "imaging/SearchGeometry.h"

namespace kensa {

namespace {

constexpr int32_t kRowsPerChunk = 8;

// AngleOf and DistOf are only indexed for components within plus or minus kGradientLimit.
bool InsideTables(int32_t gx, int32_t gy) {
    return gx >= -kGradientLimit && gx <= kGradientLimit && gy >= -kGradientLimit && gy <= kGradientLimit;
}

uint32_t PolarOf(int32_t gx, int32_t gy) {
    // Direction sits in the low kPolarDirectionBits bits and length above them; an out-of-table
    // pixel gets direction 0 and length 0, so it adds nothing to any cell.
    if (!InsideTables(gx, gy)) return 0;
    return static_cast<uint32_t>(AngleOf(gx, gy)) |
           static_cast<uint32_t>(DistOf(gx, gy)) << kPolarDirectionBits;
}

// Sets are consecutive runs of rings, so set k begins one ring after RingLast[k - 1].
int FirstRingOf(int k) { return k == 0 ? 0 : RingLast[k - 1] + 1; }

// Relative direction m - a brought into 0..FullTurn - 1 without a branch.
inline int32_t WrappedDirection(int32_t direction, int32_t angle) {
    const int32_t m = direction - angle;
    // When both values lie in 0..FullTurn-1, m >> 31 is all ones only for a negative m and then
    // adds FullTurn; for example, direction 10 and angle 30 give m = -20, which becomes FullTurn -
    // 20.
    return m + (FullTurn & (m >> 31));
}

}  // namespace

void BuildGradientPolar(int32_t threads) {
    // Each row is written by exactly one call, so the chunks of kRowsPerChunk rows share no
    // output.
    ParallelFor(kWorkHeight, threads, kRowsPerChunk, [](int32_t y) {
        uint32_t* row = GradientPolar + y * kWorkWidth;
        for (int32_t x = 0; x < kWorkWidth; ++x) row[x] = PolarOf(imgGradX(x, y), imgGradY(x, y));
    });
}

void RingSums::Prepare(int32_t sizeClass, const TImgPrcData& slot) {
    // Subtracting the shift makes every stencil offset relative to the window's top-left pixel
    // rather than to the ring centre.
    const int32_t shift = WindowShift(sizeClass);
    for (int k = 0; k < kRingSets; ++k) {
        SetStencil& stencil = stencils_[k];
        stencil.offset.clear();
        stencil.angle.clear();
        stencil.ring.clear();
        const int32_t innerRadius = RingRadius[FirstRingOf(k)];
        for (int32_t e = SetBegin(RingSetEnd, k); e < RingSetEnd[k]; ++e) {
            stencil.offset.push_back((RingPtY[e] - shift) * kWorkWidth + (RingPtX[e] - shift));
            stencil.angle.push_back(RingPtAng[e]);
            // Rings within a set are two radius units apart, so for example an inner radius of 6
            // and a point at radius 10 give ring 2.
            stencil.ring.push_back((RingPtR[e] - innerRadius) / 2);
        }
        // The template cells use Compute's layout, bin * kRingsPerSet + ring, so the dot products
        // pair matching cells.
        for (int d = 0; d < 2; ++d)
            for (int bin = 0; bin < kDirectionBins; ++bin)
                for (int i = 0; i < kRingsPerSet; ++i)
                    templateCells_[d][k][bin * kRingsPerSet + i] = slot.tmHst[d][bin][innerRadius + 2 * i];
    }
}

RingSetSums RingSums::Compute(int32_t x, int32_t y, int k) const {
    const SetStencil& stencil = stencils_[k];
    const uint32_t* window = GradientPolar + y * kWorkWidth + x;
    int32_t cells[kSetCells] = {};
    const size_t points = stencil.offset.size();
    for (size_t e = 0; e < points; ++e) {
        const uint32_t polar = window[stencil.offset[e]];
        // The direction is taken relative to the ring point's own polar angle before it is binned.
        const int32_t m = WrappedDirection(static_cast<int32_t>(polar & kPolarDirectionMask), stencil.angle[e]);
        cells[DirectionBin(m) * kRingsPerSet + stencil.ring[e]] += static_cast<int32_t>(polar >> kPolarDirectionBits);
    }
    // Integer products and sums: exact in 64 bits whatever their order.
    const SetCells& first = templateCells_[0][k];
    const SetCells& second = templateCells_[1][k];
    int64_t energy = 0, dot0 = 0, dot1 = 0;
    for (int c = 0; c < kSetCells; ++c) {
        const int64_t v = cells[c];
        energy += v * v;
        dot0 += v * first[c];
        dot1 += v * second[c];
    }
    return {energy, {dot0, dot1}};
}

const RingSetSums& RingSums::Ensure(int32_t x, int32_t y, int k) const {
    const int32_t p = PositionIndex(x, y);
    // One bit per set in a uint8_t, so only sets 0..7 can be marked.
    const uint8_t bit = static_cast<uint8_t>(1u << k);
    if (!(SetSumsReady[p] & bit)) {
        SetSums[p][k] = Compute(x, y, k);
        SetSumsReady[p] |= bit;
    }
    return SetSums[p][k];
}

}  // namespace kensa
