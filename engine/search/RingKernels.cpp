#include "engine/search/RingKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <utility>

#include "engine/tables/PolarTables.h"
#include "support/ProcessorFeatures.h"
#include "engine/search/SearchGeometry.h"

namespace kensa {

namespace {

// Packing a point's votes down to the wanted lanes costs about what the additions of two or three
// lanes save.
constexpr int kMostLanesWorthLeavingOut = 5;

// A vote: its cell in the run's cells in the low bits, the length it adds above them.
constexpr int kVoteLengthShift = 16;
static_assert(kWindowRun * kSetCells <= (1 << kVoteLengthShift) &&
              kLongestGradientLength < (1 << (32 - kVoteLengthShift)));

// Zeroes a run's cells in whole vectors of the processor the caller is compiled for. A string
// store would do the same, but costs several times as much for a few kilobytes here.
using SixteenCells = int32_t __attribute__((vector_size(64)));
static_assert(sizeof(RunCells) % sizeof(SixteenCells) == 0);
[[gnu::always_inline]] inline void ClearCells(RunCells& cells) {
    auto* vectors = reinterpret_cast<SixteenCells*>(&cells[0][0]);
#pragma GCC unroll 8
    for (size_t i = 0; i < sizeof(RunCells) / sizeof(SixteenCells); ++i) vectors[i] = SixteenCells{};
}

[[gnu::always_inline]] inline void AddVotes(int32_t* allCells, const uint32_t* vote, int32_t count) {
    constexpr uint32_t kCellMask = (1u << kVoteLengthShift) - 1;
#pragma GCC unroll 8
    for (int32_t v = 0; v < count; ++v) allCells[vote[v] & kCellMask] += static_cast<int32_t>(vote[v] >> kVoteLengthShift);
}

// Ring by ring, each point's votes are worked out first and added afterwards:
// votesOfPoint(ring, ringStart[ring] + i, fresh + i * perPoint) stores the `perPoint` votes of the
// ring's point i there (it may write up to kWindowRun words). The additions of one ring go along
// with the vector work of the next, which they do not depend on, so the two keep different units
// of the core busy. The forms that use it are flattened, so that the per-point work is compiled
// inline for the processor each form is for.
template <typename VotesOfPoint>
inline void VoteRingByRing(const int32_t* ringStart, int32_t perPoint, int32_t* allCells, RunVotes& votes,
                           VotesOfPoint votesOfPoint) {
    uint32_t* fresh = &votes.vote[0][0][0];
    uint32_t* waiting = &votes.vote[1][0][0];
    int32_t waitingPoints = 0;  // points of the ring before, whose votes are in `waiting`
    for (int ring = 0; ring <= kRingsPerSet; ++ring) {
        const int32_t first = ring < kRingsPerSet ? ringStart[ring] : 0;
        const int32_t count = ring < kRingsPerSet ? ringStart[ring + 1] - first : 0;
        asm("" : "+r"(waiting) : "m"(votes));  // read the votes back from memory
        const int32_t both = std::min(count, waitingPoints);
        int32_t i = 0;
        for (; i < both; ++i) {
            votesOfPoint(ring, first + i, fresh + i * perPoint);
            AddVotes(allCells, waiting + i * perPoint, perPoint);
        }
        for (int32_t j = i; j < count; ++j) votesOfPoint(ring, first + j, fresh + j * perPoint);
        if (i < waitingPoints) AddVotes(allCells, waiting + i * perPoint, (waitingPoints - i) * perPoint);
        std::swap(fresh, waiting);
        waitingPoints = count;
    }
}

// Point by point, the lanes take the same ring point in each window, so they read neighbouring
// pixels and vote into separate histograms; the additions then read each vote, its cell and
// length in one word, back as a plain load, which costs less than taking the lanes out of a
// vector one by one.
[[gnu::always_inline]] inline void VoteRunBody(const uint32_t* window, const RingPoint* points,
                                               const int32_t* ringStart, int32_t fullTurn, RunCells& cells,
                                               RunVotes& votes) {
    ClearCells(cells);
    VoteRingByRing(ringStart, kWindowRun, &cells[0][0], votes, [&](int ring, int32_t index, uint32_t* out) {
        const RingPoint& point = points[index];
        const uint32_t* pixels = window + point.offset;
        const int32_t ringBase = ring * kDirectionBins;
#pragma omp simd
        for (int lane = 0; lane < kWindowRun; ++lane) {
            const uint32_t polar = pixels[lane];
            const int32_t m = static_cast<int32_t>(polar & kPolarDirectionMask) - point.angle;
            const int32_t wrapped = m + (fullTurn & (m >> 31));
            const auto cell = static_cast<uint32_t>((ringBase + DirectionBinInFloat(wrapped)) * kWindowRun + lane);
            out[lane] = cell | (polar >> kPolarDirectionBits << kVoteLengthShift);
        }
    });
}

// VoteRunBody for the wanted windows only (`wanted` of them, the lanes set in `lanes`): each
// point's votes are packed down to the wanted lanes before they are stored, so the additions
// skip the others. The arithmetic is that of VoteRunBody, operation for operation.
[[gnu::target("avx2,avx512f,avx512vl"), gnu::flatten]] void VoteWantedLanesAvx512(
    const uint32_t* window, const RingPoint* points, const int32_t* ringStart, int32_t fullTurn, LaneMask lanes,
    int32_t wanted, RunCells& cells, RunVotes& votes) {
    const __mmask8 wantedLanes = lanes;
    const __m256i laneCells = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    static_assert(kWindowRun == 8);
    const __m256i directionMask = _mm256_set1_epi32(static_cast<int32_t>(kPolarDirectionMask));
    const __m256i turn = _mm256_set1_epi32(fullTurn);
    const __m256 binsPerUnit = _mm256_set1_ps(kBinsPerAngleUnitFloat);
    // Each store writes all eight lanes; the next point's starts where the wanted ones end.
    const auto votesOfPoint = [&](int ring, int32_t index,
                                  uint32_t* out) __attribute__((target("avx2,avx512f,avx512vl"))) {
        const RingPoint& point = points[index];
        const __m256i cellBase = _mm256_add_epi32(laneCells, _mm256_set1_epi32(ring * kDirectionBins * kWindowRun));
        const __m256i polar = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + point.offset));
        const __m256i m = _mm256_sub_epi32(_mm256_and_si256(polar, directionMask), _mm256_set1_epi32(point.angle));
        const __m256i wrapped = _mm256_add_epi32(m, _mm256_and_si256(turn, _mm256_srai_epi32(m, 31)));
        const __m256i bin = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(wrapped), binsPerUnit));
        const __m256i cell = _mm256_add_epi32(_mm256_slli_epi32(bin, 3), cellBase);  // bin * kWindowRun
        const __m256i length = _mm256_srli_epi32(polar, kPolarDirectionBits);
        const __m256i vote = _mm256_or_si256(cell, _mm256_slli_epi32(length, kVoteLengthShift));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_maskz_compress_epi32(wantedLanes, vote));
    };
    ClearCells(cells);
    VoteRingByRing(ringStart, wanted, &cells[0][0], votes, votesOfPoint);
}

// Integer products and sums are exact in 64 bits whatever their order, so the vector units
// may take them in any grouping.
[[gnu::always_inline]] inline RingSetSums SumCellProductsBody(const int32_t* cells, const int32_t* first,
                                                              const int32_t* second) {
    int64_t energy = 0, dot0 = 0, dot1 = 0;
    for (int c = 0; c < kSetCells; ++c) {
        const int64_t v = cells[c];
        energy += v * v;
        dot0 += v * first[c];
        dot1 += v * second[c];
    }
    return {energy, {dot0, dot1}};
}

// a * b + sum, fused where asked: a fused multiply-add rounds the exact a * b + sum once, and as
// long as that is a whole number below 2^53 the rounding leaves it unchanged, so both forms
// give the same sums here.
template <bool kFused>
[[gnu::always_inline]] inline double MultiplyAdd(double a, double b, double sum) {
    if constexpr (kFused) return __builtin_fma(a, b, sum);
    else return sum + a * b;
}

template <bool kFused>
[[gnu::always_inline]] inline RingSetSums SumCellProductsInDoubleBody(const int32_t* cells, const double* first,
                                                                      const double* second) {
    double energy = 0, dot0 = 0, dot1 = 0;
#pragma omp simd reduction(+ : energy, dot0, dot1)
    for (int c = 0; c < kSetCells; ++c) {
        const double v = cells[c];
        energy = MultiplyAdd<kFused>(v, v, energy);
        dot0 = MultiplyAdd<kFused>(v, first[c], dot0);
        dot1 = MultiplyAdd<kFused>(v, second[c], dot1);
    }
    return {static_cast<int64_t>(energy), {static_cast<int64_t>(dot0), static_cast<int64_t>(dot1)}};
}

// The eight windows of a run side by side in the lanes of one vector. Cell by cell, each
// product is a whole number and so is every partial sum, below 2^53, so the sums are exact in
// any grouping: four groups of cells are summed apart, so that the additions do not wait on
// one another. The forms give the vector operations: ToDoubles(cells[c], v) sets v to a cell's
// eight windows as doubles, Splat(x, v) sets every lane of v to x, and MultiplyAdd(sum, a, b)
// adds a * b to sum.
using EightDoubles = double __attribute__((vector_size(64)));
using EightCells = int32_t __attribute__((vector_size(32)));
template <typename Forms>
[[gnu::always_inline]] inline void SumRunProductsInDoubleBody(const RunCells& cells, const double* first,
                                                              const double* second, RingSetSums* out) {
    constexpr int kGroups = 4;
    static_assert(kSetCells % kGroups == 0);
    EightDoubles energy[kGroups] = {}, dot0[kGroups] = {}, dot1[kGroups] = {};
    for (int c = 0; c < kSetCells; c += kGroups) {
#pragma GCC unroll 4
        for (int g = 0; g < kGroups; ++g) {
            EightDoubles v, t0, t1;
            Forms::ToDoubles(cells[c + g], v);
            Forms::Splat(first[c + g], t0);
            Forms::Splat(second[c + g], t1);
            Forms::MultiplyAdd(energy[g], v, v);
            Forms::MultiplyAdd(dot0[g], v, t0);
            Forms::MultiplyAdd(dot1[g], v, t1);
        }
    }
    const EightDoubles e = (energy[0] + energy[1]) + (energy[2] + energy[3]);
    const EightDoubles d0 = (dot0[0] + dot0[1]) + (dot0[2] + dot0[3]);
    const EightDoubles d1 = (dot1[0] + dot1[1]) + (dot1[2] + dot1[3]);
    for (int lane = 0; lane < kWindowRun; ++lane)
        out[lane] = {static_cast<int64_t>(e[lane]), {static_cast<int64_t>(d0[lane]), static_cast<int64_t>(d1[lane])}};
}
// Without AVX-512 the compiler splits the vectors for the processor, and the products are
// rounded before they are added; exact all the same.
struct SplitForms {
    [[gnu::always_inline]] static void ToDoubles(const int32_t* eight, EightDoubles& v) {
        v = __builtin_convertvector(*reinterpret_cast<const EightCells*>(eight), EightDoubles);
    }
    [[gnu::always_inline]] static void Splat(double x, EightDoubles& v) { v = x - EightDoubles{}; }
    [[gnu::always_inline]] static void MultiplyAdd(EightDoubles& sum, const EightDoubles& a, const EightDoubles& b) {
        sum += a * b;
    }
};
// Inlined by the flattened function that takes them.
struct Avx512Forms {
    [[gnu::target("avx2,avx512f")]] static void ToDoubles(const int32_t* eight, EightDoubles& v) {
        v = _mm512_maskz_cvtepi32_pd(0xFF, _mm256_load_si256(reinterpret_cast<const __m256i*>(eight)));
    }
    [[gnu::target("avx2,avx512f")]] static void Splat(double x, EightDoubles& v) {
        v = _mm512_set1_pd(x);
    }
    [[gnu::target("avx2,avx512f")]] static void MultiplyAdd(EightDoubles& sum, const EightDoubles& a,
                                                             const EightDoubles& b) {
        sum = _mm512_fmadd_pd(a, b, sum);
    }
};

[[gnu::target("avx2,avx512f"), gnu::flatten]] void SumRunProductsInDoubleAvx512(
    const RunCells& cells, const double* first, const double* second, RingSetSums* out) {
    SumRunProductsInDoubleBody<Avx512Forms>(cells, first, second, out);
}
[[gnu::target("avx2"), gnu::flatten]] void SumRunProductsInDoubleAvx2(const RunCells& cells, const double* first,
                                                                     const double* second, RingSetSums* out) {
    SumRunProductsInDoubleBody<SplitForms>(cells, first, second, out);
}
[[gnu::flatten]] void SumRunProductsInDoublePlain(const RunCells& cells, const double* first, const double* second,
                                                  RingSetSums* out) {
    SumRunProductsInDoubleBody<SplitForms>(cells, first, second, out);
}

[[gnu::target("avx2,avx512f,avx512vl"), gnu::flatten]] void VoteRunAvx512(
    const uint32_t* window, const RingPoint* points, const int32_t* ringStart, int32_t fullTurn, RunCells& cells,
    RunVotes& votes) {
    VoteRunBody(window, points, ringStart, fullTurn, cells, votes);
}
[[gnu::target("avx2"), gnu::flatten]] void VoteRunAvx2(const uint32_t* window, const RingPoint* points,
                                                        const int32_t* ringStart, int32_t fullTurn, RunCells& cells,
                                                        RunVotes& votes) {
    VoteRunBody(window, points, ringStart, fullTurn, cells, votes);
}
[[gnu::flatten]] void VoteRunPlain(const uint32_t* window, const RingPoint* points, const int32_t* ringStart,
                                   int32_t fullTurn, RunCells& cells, RunVotes& votes) {
    VoteRunBody(window, points, ringStart, fullTurn, cells, votes);
}

[[gnu::target("avx2")]] RingSetSums SumCellProductsAvx2(const int32_t* cells, const int32_t* first,
                                                        const int32_t* second) {
    return SumCellProductsBody(cells, first, second);
}
RingSetSums SumCellProductsPlain(const int32_t* cells, const int32_t* first, const int32_t* second) {
    return SumCellProductsBody(cells, first, second);
}

[[gnu::target("avx512f")]] RingSetSums SumCellProductsInDoubleAvx512(const int32_t* cells, const double* first,
                                                                    const double* second) {
    return SumCellProductsInDoubleBody<true>(cells, first, second);
}
[[gnu::target("avx2,fma")]] RingSetSums SumCellProductsInDoubleAvx2Fma(const int32_t* cells, const double* first,
                                                                   const double* second) {
    return SumCellProductsInDoubleBody<true>(cells, first, second);
}
[[gnu::target("avx2")]] RingSetSums SumCellProductsInDoubleAvx2(const int32_t* cells, const double* first,
                                                                const double* second) {
    return SumCellProductsInDoubleBody<false>(cells, first, second);
}
RingSetSums SumCellProductsInDoublePlain(const int32_t* cells, const double* first, const double* second) {
    return SumCellProductsInDoubleBody<false>(cells, first, second);
}

}  // namespace

bool VotesOnlyWantedLanes() { return Processor().avx512f && Processor().avx512vl; }

void VoteRun(const uint32_t* window, const RingPoint* points, const int32_t* ringStart, LaneMask lanes,
             RunCells& cells, RunVotes& votes) {
    const int32_t wanted = __builtin_popcount(lanes);
    if (VotesOnlyWantedLanes()) {
        if (wanted <= kMostLanesWorthLeavingOut)
            VoteWantedLanesAvx512(window, points, ringStart, FullTurn, lanes, wanted, cells, votes);
        else VoteRunAvx512(window, points, ringStart, FullTurn, cells, votes);
    } else if (Processor().avx2) VoteRunAvx2(window, points, ringStart, FullTurn, cells, votes);
    else VoteRunPlain(window, points, ringStart, FullTurn, cells, votes);
}

RingSetSums SumCellProducts(const int32_t* cells, const int32_t* first, const int32_t* second) {
    return Processor().avx2 ? SumCellProductsAvx2(cells, first, second) : SumCellProductsPlain(cells, first, second);
}

void SumRunProducts(const RunCells& cells, const int32_t* first, const int32_t* second, RingSetSums* out) {
    for (int lane = 0; lane < kWindowRun; ++lane) {
        int32_t windowCells[kSetCells];
        for (int c = 0; c < kSetCells; ++c) windowCells[c] = cells[c][lane];
        out[lane] = SumCellProducts(windowCells, first, second);
    }
}

void SumRunProductsInDouble(const RunCells& cells, const double* first, const double* second, RingSetSums* out) {
    if (Processor().avx512f) SumRunProductsInDoubleAvx512(cells, first, second, out);
    else if (Processor().avx2) SumRunProductsInDoubleAvx2(cells, first, second, out);
    else SumRunProductsInDoublePlain(cells, first, second, out);
}

RingSetSums SumCellProductsInDouble(const int32_t* cells, const double* first, const double* second) {
    if (Processor().avx512f) return SumCellProductsInDoubleAvx512(cells, first, second);
    if (Processor().avx2 && Processor().fma) return SumCellProductsInDoubleAvx2Fma(cells, first, second);
    return Processor().avx2 ? SumCellProductsInDoubleAvx2(cells, first, second)
                     : SumCellProductsInDoublePlain(cells, first, second);
}

}  // namespace kensa
