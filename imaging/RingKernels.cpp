/*
 * Provides the ring voting and the cell-product sums, each compiled twice from one body, for AVX2
 * and plain, and picks between them with a processor check made once and cached. VoteRun passes
 * the global FullTurn, so the polar tables must be filled before it is used.
 */
#include "imaging/RingKernels.h"

#include "imaging/PolarTables.h"
#include "imaging/SearchGeometry.h"

namespace kensa {

namespace {

bool HasAvx2() {
    // Evaluated once, on first call, by the static's initialisation.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Point by point, the lanes take the same ring point in each window, so they read neighbouring
// pixels and vote into separate histograms.
[[gnu::always_inline]] inline void VoteRunBody(const uint32_t* window, const RingPoint* points,
                                               const int32_t* ringStart, int32_t fullTurn, RunCells& cells) {
    // Ring r's points are ringStart[r] .. ringStart[r + 1] - 1, for rings 0 .. kRingsPerSet - 1.
    for (int ring = 0; ring < kRingsPerSet; ++ring) {
        const int32_t ringBase = ring * kDirectionBins;
        for (int32_t e = ringStart[ring]; e < ringStart[ring + 1]; ++e) {
            const uint32_t* pixels = window + points[e].offset;
            const int32_t angle = points[e].angle;
            uint32_t cell[kWindowRun];
            int32_t length[kWindowRun];
#pragma omp simd
            for (int lane = 0; lane < kWindowRun; ++lane) {
                const uint32_t polar = pixels[lane];
                // The low bits of a polar pixel hold its direction and the high bits its length.
                const int32_t m = static_cast<int32_t>(polar & kPolarDirectionMask) - angle;
                // m >> 31 is all ones only for a negative m, so fullTurn is added just then: m =
                // -5 becomes fullTurn - 5.
                const int32_t wrapped = m + (fullTurn & (m >> 31));
                // Each ring owns kDirectionBins consecutive cells, starting at ring *
                // kDirectionBins.
                cell[lane] = static_cast<uint32_t>(ringBase + DirectionBinInDouble(wrapped));
                length[lane] = static_cast<int32_t>(polar >> kPolarDirectionBits);
            }
            // Each lane adds into its own window's cells, so lanes never collide.
            for (int lane = 0; lane < kWindowRun; ++lane) cells[lane][cell[lane]] += length[lane];
        }
    }
}

// Integer products and sums are exact in 64 bits whatever their order, so the vector units
// may take them in any grouping.
[[gnu::always_inline]] inline RingSetSums SumCellProductsBody(const int32_t* cells, const int32_t* first,
                                                              const int32_t* second) {
    // Exact in any order, so the AVX2 and plain results agree.
    int64_t energy = 0, dot0 = 0, dot1 = 0;
    for (int c = 0; c < kSetCells; ++c) {
        const int64_t v = cells[c];
        energy += v * v;
        dot0 += v * first[c];
        dot1 += v * second[c];
    }
    return {energy, {dot0, dot1}};
}

[[gnu::always_inline]] inline RingSetSums SumCellProductsInDoubleBody(const int32_t* cells, const double* first,
                                                                      const double* second) {
    double energy = 0, dot0 = 0, dot1 = 0;
#pragma omp simd reduction(+ : energy, dot0, dot1)
    for (int c = 0; c < kSetCells; ++c) {
        const double v = cells[c];
        energy += v * v;
        dot0 += v * first[c];
        dot1 += v * second[c];
    }
    return {static_cast<int64_t>(energy), {static_cast<int64_t>(dot0), static_cast<int64_t>(dot1)}};
}

// Each wrapper expands the same inlined body, so only the target attribute differs between them.
[[gnu::target("avx2")]] void VoteRunAvx2(const uint32_t* window, const RingPoint* points, const int32_t* ringStart,
                                         int32_t fullTurn, RunCells& cells) {
    VoteRunBody(window, points, ringStart, fullTurn, cells);
}
void VoteRunPlain(const uint32_t* window, const RingPoint* points, const int32_t* ringStart, int32_t fullTurn,
                  RunCells& cells) {
    VoteRunBody(window, points, ringStart, fullTurn, cells);
}

[[gnu::target("avx2")]] RingSetSums SumCellProductsAvx2(const int32_t* cells, const int32_t* first,
                                                        const int32_t* second) {
    return SumCellProductsBody(cells, first, second);
}
RingSetSums SumCellProductsPlain(const int32_t* cells, const int32_t* first, const int32_t* second) {
    return SumCellProductsBody(cells, first, second);
}

[[gnu::target("avx2")]] RingSetSums SumCellProductsInDoubleAvx2(const int32_t* cells, const double* first,
                                                                const double* second) {
    return SumCellProductsInDoubleBody(cells, first, second);
}
RingSetSums SumCellProductsInDoublePlain(const int32_t* cells, const double* first, const double* second) {
    return SumCellProductsInDoubleBody(cells, first, second);
}

}  // namespace

void VoteRun(const uint32_t* window, const RingPoint* points, const int32_t* ringStart, RunCells& cells) {
    // Votes are integer additions, so both paths give the same cells.
    if (HasAvx2()) VoteRunAvx2(window, points, ringStart, FullTurn, cells);
    else VoteRunPlain(window, points, ringStart, FullTurn, cells);
}

RingSetSums SumCellProducts(const int32_t* cells, const int32_t* first, const int32_t* second) {
    return HasAvx2() ? SumCellProductsAvx2(cells, first, second) : SumCellProductsPlain(cells, first, second);
}

RingSetSums SumCellProductsInDouble(const int32_t* cells, const double* first, const double* second) {
    return HasAvx2() ? SumCellProductsInDoubleAvx2(cells, first, second)
                     : SumCellProductsInDoublePlain(cells, first, second);
}

}  // namespace kensa
