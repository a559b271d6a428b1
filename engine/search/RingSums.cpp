#include "engine/search/RingSums.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <kensa/Errors.h>

#include "support/Parallel.h"
#include "engine/search/RingKernels.h"
#include "engine/tables/PolarTables.h"
#include "engine/search/SearchGeometry.h"

namespace kensa {

namespace {

constexpr int32_t kPolarColumnsPerBand = 64 / sizeof(uint32_t);
static_assert(kWorkWidth % kPolarColumnsPerBand == 0);
constexpr int32_t kSearchRowsPerChunk = 1;
// A run costs about as much as this many windows worked out one by one, or as this many when it
// leaves out the windows not wanted.
constexpr int kMinRunWanted = 4;
constexpr int kMinWantedLeavingOthersOut = 3;

bool InLanes(LaneMask lanes, int lane) { return (lanes >> lane) & 1u; }
// Doubles hold every whole number below 2^53 exactly.
constexpr uint64_t kExactInDouble = uint64_t{1} << 53;

uint32_t PolarOf(int32_t gx, int32_t gy) {
    if (!InsideGradientLimits(gx, gy)) return 0;
    return PolarEntry(gx, gy) & ~kPolarKnownBit;
}

// Relative direction m - a brought into 0..FullTurn - 1 without a branch.
inline uint32_t WrappedDirection(int32_t direction, int32_t angle) {
    const int32_t m = direction - angle;
    return static_cast<uint32_t>(m + (FullTurn & (m >> 31)));
}

}  // namespace

RingSums::RingSums() : state_(AllocateZeroed<Cache>()) {}

void RingSums::BuildGradientPolar(const Raster& gradientX, const Raster& gradientY, int32_t threads) {
    // The gradient rasters are stored column by column: each thread takes a band of columns,
    // as wide as a cache line of the packed raster, and reads them in their order.
    uint32_t* polar = state_->polar;
    ParallelFor(kWorkWidth / kPolarColumnsPerBand, threads, 1, [&](int32_t band) {
        for (int32_t x = band * kPolarColumnsPerBand; x < (band + 1) * kPolarColumnsPerBand; ++x)
            for (int32_t y = 0; y < kWorkHeight; ++y)
                polar[y * kWorkWidth + x] = PolarOf(gradientX(x, y), gradientY(x, y));
    });
}

void RingSums::Forget() { std::memset(state_->ready, 0, sizeof state_->ready); }

void RingSums::Prepare(int32_t sizeClass, const InspectionSlot& slot) {
    const int32_t shift = WindowShift(sizeClass);
    lastRunColumn_ = kWorkWidth - TmpSize[sizeClass] - (kWindowRun - 1);
    for (int k = 0; k < kRingSets; ++k) {
        SetStencil& stencil = stencils_[k];
        stencil.points.clear();
        const int32_t innerRadius = RingRadius[FirstRingOf(k)];
        for (int ring = 0; ring < kRingsPerSet; ++ring) {
            stencil.ringStart[ring] = static_cast<int32_t>(stencil.points.size());
            const int32_t radius = innerRadius + 2 * ring;
            for (int32_t e = SetBegin(RingSetEnd, k); e < RingSetEnd[k]; ++e)
                if (RingPtR[e] == radius)
                    stencil.points.push_back({(RingPtY[e] - shift) * kWorkWidth + (RingPtX[e] - shift), RingPtAng[e]});
            for (int d = 0; d < 2; ++d)
                for (int bin = 0; bin < kDirectionBins; ++bin)
                    templateCells_[d][k][ring * kDirectionBins + bin] = slot.descriptors[d][bin][radius];
        }
        stencil.ringStart[kRingsPerSet] = static_cast<int32_t>(stencil.points.size());
    }
    // A window's cell holds the lengths voted by the points of one ring. When no product of a
    // cell with a cell or a template entry, summed over a set's cells, can reach 2^53, every
    // partial sum in double precision is a whole number held exactly, in any order. Templates
    // made by registration always qualify; the integer sums serve any others.
    uint64_t mostPoints = 0;
    for (const SetStencil& stencil : stencils_)
        for (int ring = 0; ring < kRingsPerSet; ++ring)
            mostPoints = std::max<uint64_t>(mostPoints, stencil.ringStart[ring + 1] - stencil.ringStart[ring]);
    if (mostPoints > kMostRingPoints)
        throw Error("ring sums: a ring holds " + std::to_string(mostPoints) + " points, more than the " +
                         std::to_string(kMostRingPoints) + " a run of windows has room for");
    uint64_t largestTemplate = 0;
    for (int d = 0; d < 2; ++d)
        for (int k = 0; k < kRingSets; ++k)
            for (int c = 0; c < kSetCells; ++c) {
                const int64_t t = templateCells_[d][k][c];
                largestTemplate = std::max<uint64_t>(largestTemplate, static_cast<uint64_t>(t < 0 ? -t : t));
                templateDoubles_[d][k][c] = static_cast<double>(t);
            }
    const uint64_t largestCell = mostPoints * uint64_t{kLongestGradientLength};
    const unsigned __int128 largestSum = static_cast<unsigned __int128>(kSetCells) * largestCell *
                                         std::max(largestCell, largestTemplate);
    exactInDouble_ = largestSum < kExactInDouble;
}

RingSetSums RingSums::SumProducts(const int32_t* cells, int k) const {
    if (exactInDouble_)
        return SumCellProductsInDouble(cells, templateDoubles_[0][k].data(), templateDoubles_[1][k].data());
    return SumCellProducts(cells, templateCells_[0][k].data(), templateCells_[1][k].data());
}

RingSetSums RingSums::Compute(int32_t x, int32_t y, int k) const {
    const SetStencil& stencil = stencils_[k];
    const uint32_t* window = state_->polar + y * kWorkWidth + x;
    // Neighbouring ring points mostly fall into the same cell; two half histograms, one for
    // the even and one for the odd points, keep those additions from waiting on each other.
    alignas(32) int32_t halves[2][kSetCells] = {};
    auto vote = [window](const RingPoint& point, int32_t* ringCells) {
        const uint32_t polar = window[point.offset];
        const uint32_t m = WrappedDirection(static_cast<int32_t>(polar & kPolarDirectionMask), point.angle);
        ringCells[DirectionBin(static_cast<int32_t>(m))] += static_cast<int32_t>(polar >> kPolarDirectionBits);
    };
    for (int ring = 0; ring < kRingsPerSet; ++ring) {
        const RingPoint* point = stencil.points.data() + stencil.ringStart[ring];
        const RingPoint* end = stencil.points.data() + stencil.ringStart[ring + 1];
        int32_t* even = halves[0] + ring * kDirectionBins;
        int32_t* odd = halves[1] + ring * kDirectionBins;
        for (; point + 1 < end; point += 2) {
            vote(point[0], even);
            vote(point[1], odd);
        }
        if (point < end) vote(*point, even);
    }
    alignas(32) int32_t cells[kSetCells];
    for (int c = 0; c < kSetCells; ++c) cells[c] = halves[0][c] + halves[1][c];
    return SumProducts(cells, k);
}

void RingSums::ComputeRun(int32_t x, int32_t y, int k, LaneMask lanes, RingSetSums* out) const {
    const SetStencil& stencil = stencils_[k];
    alignas(64) RunCells cells;
    RunVotes votes;
    VoteRun(state_->polar + y * kWorkWidth + x, stencil.points.data(), stencil.ringStart.data(), lanes, cells, votes);
    if (exactInDouble_)
        SumRunProductsInDouble(cells, templateDoubles_[0][k].data(), templateDoubles_[1][k].data(), out);
    else SumRunProducts(cells, templateCells_[0][k].data(), templateCells_[1][k].data(), out);
}

void RingSums::EnsureRow(const int32_t* positions, int32_t count, int k) {
    const uint8_t bit = static_cast<uint8_t>(1u << k);
    // Where a run costs only what its wanted windows cost, it pays with fewer of them; where it
    // costs all its windows anyway, they are all kept.
    const bool wantedOnly = VotesOnlyWantedLanes();
    const int minWanted = wantedOnly ? kMinWantedLeavingOthersOut : kMinRunWanted;
    for (int32_t i = 0; i < count;) {
        const int32_t p = positions[i];
        if (state_->ready[p] & bit) {
            ++i;
            continue;
        }
        // The windows among p .. p + kWindowRun - 1 that are wanted and not cached.
        LaneMask lanes = 0;
        int wanted = 0;
        int32_t j = i;
        for (; j < count && positions[j] < p + kWindowRun; ++j) {
            if (state_->ready[positions[j]] & bit) continue;
            lanes |= static_cast<LaneMask>(1u << (positions[j] - p));
            ++wanted;
        }
        const int32_t x = p % kWorkWidth;
        const int32_t y = p / kWorkWidth;
        if (wanted < minWanted || x > lastRunColumn_) {
            Ensure(x, y, k);
            ++i;
            continue;
        }
        if (!wantedOnly) lanes = kEveryLane;
        RingSetSums run[kWindowRun];
        ComputeRun(x, y, k, lanes, run);
        for (int lane = 0; lane < kWindowRun; ++lane) {
            if (!InLanes(lanes, lane)) continue;
            state_->sums[k][p + lane] = run[lane];
            state_->ready[p + lane] |= bit;
        }
        i = j;
    }
}

// Rows are shared out among the threads, each planning and working out its own: a run never
// reaches past its row, and no two rows share a window.
void RingSums::EnsureAll(const std::vector<int32_t>& positions, int k, int32_t threads,
                         const std::function<void(int32_t, int32_t)>& afterRow) {
    if (positions.empty()) return;
    const int32_t firstRow = positions.front() / kWorkWidth;
    const int32_t rows = positions.back() / kWorkWidth - firstRow + 1;
    ParallelFor(rows, threads, kSearchRowsPerChunk, [&](int32_t r) {
        const int32_t rowStart = (firstRow + r) * kWorkWidth;
        const auto begin = std::lower_bound(positions.begin(), positions.end(), rowStart);
        const auto end = std::lower_bound(begin, positions.end(), rowStart + kWorkWidth);
        const auto first = static_cast<int32_t>(begin - positions.begin());
        const auto count = static_cast<int32_t>(end - begin);
        EnsureRow(positions.data() + first, count, k);
        if (count > 0) afterRow(first, first + count);
    });
}

const RingSetSums& RingSums::Ensure(int32_t x, int32_t y, int k) const {
    const int32_t p = PositionIndex(x, y);
    const uint8_t bit = static_cast<uint8_t>(1u << k);
    if (!(state_->ready[p] & bit)) {
        state_->sums[k][p] = Compute(x, y, k);
        state_->ready[p] |= bit;
    }
    return state_->sums[k][p];
}

}  // namespace kensa
