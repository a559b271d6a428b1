/*
 * Checks the engine's polar lookups against direct computation and fixed results. AngleOf and
 * DistOf map a gradient (gx, gy) to a direction and a rounded length, read from a table that
 * PolarEntry fills. The tests pin single entries, whole-table checksums, value ranges and filling
 * from several OpenMP threads at once. The ring sets and annulus sets are point lists stored back
 * to back, each set ending where its SetEnd entry says. The tests check those sets' sizes, radii,
 * symmetry, listing order and stored angles, all against the tables built once per suite by
 * test::BuildTablesOnce.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <set>
#include <tuple>

#include "ImagingTestSupport.h"
#include "engine/records/EngineUnits.h"

namespace kensa {
namespace {

// Ring point coordinates are stored around this centre, so subtracting it gives the offset; the
// largest radius, 50, reaches coordinates 0 and 100.
constexpr int kStencilCentre = 50;
constexpr int kAnnulusCentre = 100;  // list offsets are relative to this point
// Totals over all five sets; the last cumulative end of each SetEnd array must equal them.
constexpr int kTotalRingPoints = 3676;
constexpr int kTotalAnnulusPoints = 13216;

class PolarTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::BuildTablesOnce(); }
};

struct VectorCase {
    int gx;
    int gy;
    int32_t expected;
};

TEST_F(PolarTablesTest, AngleTableGivesDirectionInAngleUnits) {
    // Angles count from the +x direction in units where π is 314159, so (0, 1) gives a quarter
    // turn, 157080, and (1, 1) an eighth, 78540. They stay below FullTurn: (1020, −1) gives
    // 628220, just short of 628319, and (0, 0) gives 0.
    const VectorCase cases[] = {
        {0, 0, 0},           {1, 0, 0},          {0, 1, 157080},      {-1, 0, 314159},
        {0, -1, 471239},     {1, 1, 78540},      {1, -1, 549779},     {1020, -1, 628220},
        {-1020, 0, 314159},  {0, 1020, 157080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gx " << c.gx << ", gy " << c.gy);
        EXPECT_EQ(AngleOf(c.gx, c.gy), c.expected);
    }
    EXPECT_EQ(FullTurn, 628319);
}

TEST_F(PolarTablesTest, DistanceTableGivesRoundedLength) {
    // The length is rounded and ignores sign: (1, 1) has length 1.414, giving 1, and (±1020,
    // ±1020) has 1442.498, giving 1442.
    const VectorCase cases[] = {
        {0, 0, 0}, {3, 4, 5}, {1, 1, 1}, {1020, 1020, 1442}, {-1020, -1020, 1442}, {-3, 4, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gx " << c.gx << ", gy " << c.gy);
        EXPECT_EQ(DistOf(c.gx, c.gy), c.expected);
    }
}

// The integer form of the rounded length against the root in extended precision rounded half up,
// for every gradient the table holds.
TEST_F(PolarTablesTest, RoundedLengthIsTheExtendedRootRoundedHalfUp) {
    // Exhaustive over every cell the table holds; the long double root rounded half up is the
    // reference for RoundedLength.
    for (int gx = -kGradientLimit; gx <= kGradientLimit; ++gx)
        for (int gy = -kGradientLimit; gy <= kGradientLimit; ++gy) {
            const long double root = std::sqrt(static_cast<long double>(gx * gx + gy * gy));
            ASSERT_EQ(RoundedLength(gx, gy), RoundHalfUp(root)) << "gx " << gx << ", gy " << gy;
        }
}

// FNV-1a over the little-endian bytes of every entry, taken in storage order: [gx][gy].
template <typename Entry>
uint64_t TableChecksum(Entry entry) {
    // FNV-1a folds each 32-bit entry one byte at a time, low byte first, so the hash follows the
    // little-endian bytes whatever the host's own order.
    uint64_t hash = 14695981039346656037ull;
    for (int gx = -kGradientLimit; gx <= kGradientLimit; ++gx)
        for (int gy = -kGradientLimit; gy <= kGradientLimit; ++gy) {
            const int32_t value = entry(gx, gy);
            for (int shift = 0; shift < 32; shift += 8) {
                hash ^= (static_cast<uint32_t>(value) >> shift) & 0xFF;
                hash *= 1099511628211ull;
            }
        }
    return hash;
}

// The checksums of the whole tables as a plain sequential computation gives them.
constexpr uint64_t kAngleTableChecksum = 0x4bfa92d02604c2eaull;
// Any change to one entry, or to the [gx][gy] visiting order in TableChecksum, changes these
// values.
constexpr uint64_t kDistTableChecksum = 0x74f82c81e9a47815ull;

TEST_F(PolarTablesTest, WorkedOutEntriesEqualTheDirectComputation) {
    const std::pair<int, int> cases[] = {{0, 0}, {3, -4}, {-1020, 1020}, {517, -3}, {-2, -999}};
    for (const auto& [gx, gy] : cases) {
        SCOPED_TRACE(testing::Message() << "gx " << gx << ", gy " << gy);
        // The first call may compute and store the entry and the second reads it back, so both
        // paths must agree with ComputePolarEntry.
        EXPECT_EQ(PolarEntry(gx, gy), ComputePolarEntry(gx, gy));
        EXPECT_EQ(PolarEntry(gx, gy), ComputePolarEntry(gx, gy));  // read again, now from the table
    }
}

// Threads that read the table at once, each from a different place, all fill it; whichever
// thread works out an entry, the whole table comes out the same. The first run, on the most
// threads, finds most of the table still empty.
class PolarTableThreads : public PolarTablesTest, public ::testing::WithParamInterface<int> {};

TEST_P(PolarTableThreads, WholeTablesMatchTheirChecksums) {
    const int threads = GetParam();
#pragma omp parallel num_threads(threads)
    {
        // Thread t begins at column t × kPolarSide / threads and wraps round through the modulo.
        // Every thread therefore reads every entry, but each starts elsewhere; with 8 threads,
        // thread 1 starts an eighth of the way along.
        const int start = omp_get_thread_num() * kPolarSide / threads;
        for (int i = 0; i < kPolarSide; ++i) {
            const int gx = (start + i) % kPolarSide - kGradientLimit;
            for (int gy = -kGradientLimit; gy <= kGradientLimit; ++gy) (void)PolarEntry(gx, gy);
        }
    }
    // The checksums then show the contents match the sequential result, whichever thread computed
    // each entry.
    EXPECT_EQ(TableChecksum(AngleOf), kAngleTableChecksum);
    EXPECT_EQ(TableChecksum(DistOf), kDistTableChecksum);
}

INSTANTIATE_TEST_SUITE_P(Threads, PolarTableThreads, ::testing::Values(8, 3, 2, 1));

TEST_F(PolarTablesTest, TableValuesStayInTheirRanges) {
    // Both bounds start from a real entry rather than 0, so the later check that the minimum is 0
    // cannot pass just from the initial value.
    int32_t angleMin = AngleOf(-kGradientLimit, -kGradientLimit), angleMax = angleMin;
    int32_t distMax = 0;
    for (int gx = -kGradientLimit; gx <= kGradientLimit; ++gx) {
        for (int gy = -kGradientLimit; gy <= kGradientLimit; ++gy) {
            angleMin = std::min(angleMin, AngleOf(gx, gy));
            angleMax = std::max(angleMax, AngleOf(gx, gy));
            distMax = std::max(distMax, DistOf(gx, gy));
        }
    }
    EXPECT_EQ(angleMin, 0);
    EXPECT_EQ(angleMax, 628220);
    EXPECT_EQ(distMax, 1442);
}

// ---- Ring sets ---------------------------------------------------------------------------

TEST_F(PolarTablesTest, RingSetEndsIncreaseStrictlyUpToTheTotal) {
    // Starting from 0 makes the first set non-empty as well.
    int previous = 0;
    for (int k = 0; k < 5; ++k) {
        EXPECT_GT(RingSetEnd[k], previous) << "set " << k;
        previous = RingSetEnd[k];
    }
    EXPECT_EQ(RingSetEnd[4], kTotalRingPoints);
    EXPECT_LE(RingSetEnd[4], kRingPtCapacity);
}

TEST_F(PolarTablesTest, EachRingSetHoldsOnlyItsOwnRadii) {
    for (int k = 0; k < 5; ++k) {
        std::set<int32_t> radii;
        // Set k holds radii 10k + 2 to 10k + 10 in steps of 2, for example 22, 24, 26, 28, 30 for
        // set 2; every one must appear and no other.
        for (int i = SetBegin(RingSetEnd, k); i < RingSetEnd[k]; ++i) radii.insert(RingPtR[i]);
        const std::set<int32_t> expected{10 * k + 2, 10 * k + 4, 10 * k + 6, 10 * k + 8,
                                         10 * k + 10};
        EXPECT_EQ(radii, expected) << "set " << k;
    }
}

TEST_F(PolarTablesTest, RingPointsLieOnTheirCircleAndNeverAtTheCentre) {
    for (int i = 0; i < RingSetEnd[4]; ++i) {
        const int dx = RingPtX[i] - kStencilCentre;
        const int dy = RingPtY[i] - kStencilCentre;
        SCOPED_TRACE(testing::Message() << "point " << i << " at (" << RingPtX[i] << ", "
                                        << RingPtY[i] << ")");
        EXPECT_FALSE(dx == 0 && dy == 0);
        // The stored radius must be within one pixel of the true distance, and the stored angle
        // must be AngleOf of the offset, the same convention as the table.
        EXPECT_LT(std::abs(std::hypot(dx, dy) - RingPtR[i]), 1.0);
        EXPECT_EQ(RingPtAng[i], AngleOf(dx, dy));
    }
}

// Mirroring x, mirroring y and swapping the axes generate all eight symmetries of the square, so
// checking these three on every point covers the rest.
TEST_F(PolarTablesTest, RingsAreClosedUnderTheEightSymmetries) {
    std::set<std::tuple<int, int, int>> points;
    for (int i = 0; i < RingSetEnd[4]; ++i)
        points.insert({RingPtX[i] - kStencilCentre, RingPtY[i] - kStencilCentre, RingPtR[i]});
    for (const auto& [dx, dy, r] : points) {
        EXPECT_TRUE(points.count({-dx, dy, r}) && points.count({dx, -dy, r}) &&
                    points.count({dy, dx, r}))
            << "(" << dx << ", " << dy << ") on radius " << r;
    }
}

TEST_F(PolarTablesTest, RingAxisPointsCarryTheQuarterTurnAngles) {
    struct AxisCase {
        int dx, dy;
        int32_t angle;
    };
    const AxisCase axes[] = {{1, 0, 0}, {0, 1, 157080}, {-1, 0, 314159}, {0, -1, 471239}};
    for (int i = 0; i < RingSetEnd[4]; ++i) {
        for (const auto& axis : axes) {
            const int R = RingPtR[i];
            // Matches only the four points straight along an axis at the point's own radius; for R
            // = 12 on the +x axis that is (62, 50).
            if (RingPtX[i] == kStencilCentre + axis.dx * R &&
                RingPtY[i] == kStencilCentre + axis.dy * R) {
                EXPECT_EQ(RingPtAng[i], axis.angle) << "radius " << R;
            }
        }
    }
}

// Votes are cast in list order: within a set, row by row, each row from left to right.
TEST_F(PolarTablesTest, PointSetsAreListedInRowMajorOrder) {
    // Strict order also means no point appears twice within a set.
    for (int k = 0; k < 5; ++k) {
        for (int i = SetBegin(RingSetEnd, k) + 1; i < RingSetEnd[k]; ++i)
            ASSERT_TRUE(RingPtY[i - 1] < RingPtY[i] ||
                        (RingPtY[i - 1] == RingPtY[i] && RingPtX[i - 1] < RingPtX[i]))
                << "ring set " << k << ", point " << i;
        for (int i = SetBegin(AnnSetEnd, k) + 1; i < AnnSetEnd[k]; ++i)
            ASSERT_TRUE(AnnPtY[i - 1] < AnnPtY[i] ||
                        (AnnPtY[i - 1] == AnnPtY[i] && AnnPtX[i - 1] < AnnPtX[i]))
                << "annulus set " << k << ", point " << i;
    }
}

// ---- Annulus sets ------------------------------------------------------------------------

TEST_F(PolarTablesTest, AnnulusSetEndsIncreaseStrictlyUpToTheTotal) {
    int previous = 0;
    for (int k = 0; k < 5; ++k) {
        EXPECT_GT(AnnSetEnd[k], previous) << "set " << k;
        previous = AnnSetEnd[k];
    }
    EXPECT_EQ(AnnSetEnd[4], kTotalAnnulusPoints);
    EXPECT_LE(AnnSetEnd[4], kAnnPtCapacity);
}

TEST_F(PolarTablesTest, AnnulusPointsLieOnASevenPixelRingAroundTheSetRadius) {
    constexpr double kHalfWidth = 3.5;
    for (int k = 0; k < 5; ++k) {
        // Set k is centred on radius 20(k + 1), so set 0 covers distances in (16.5, 23.5] and set
        // 4 covers (96.5, 103.5] around kAnnulusCentre.
        const double radius = 20.0 * (k + 1);
        for (int i = SetBegin(AnnSetEnd, k); i < AnnSetEnd[k]; ++i) {
            const double distance =
                std::hypot(AnnPtX[i] - kAnnulusCentre, AnnPtY[i] - kAnnulusCentre);
            EXPECT_GT(distance, radius - kHalfWidth) << "set " << k << ", point " << i;
            EXPECT_LE(distance, radius + kHalfWidth) << "set " << k << ", point " << i;
        }
    }
}

TEST_F(PolarTablesTest, AnnulusAxisPointsCarryTheirNegatedAngles) {
    struct AxisCase {
        const char* where;
        int dx, dy;  // unit direction from the centre
        int32_t row0, row1;
    };
    // Row 0 is the negated AngleOf of the axis, for example −157080 below. Row 1 lies a quarter
    // turn above row 0 in every case here, within one unit: 157079 on the right.
    const AxisCase axes[] = {
        {"right", 1, 0, 0, 157079},
        {"below", 0, 1, -157080, 0},
        {"left", -1, 0, -314159, -157080},
        {"above", 0, -1, -471239, -314159},  // a quarter turn back from straight up is π itself
    };
    for (const auto& axis : axes) {
        int seen = 0;
        for (int i = 0; i < AnnSetEnd[4]; ++i) {
            const int dx = AnnPtX[i] - kAnnulusCentre;
            const int dy = AnnPtY[i] - kAnnulusCentre;
            // Only points on the axis's own side of the centre count, so points left of the centre
            // are not taken as right-axis points and the centre itself is excluded.
            const bool onAxis = axis.dx != 0 ? (dy == 0 && dx * axis.dx > 0)
                                             : (dx == 0 && dy * axis.dy > 0);
            if (!onAxis) continue;
            ++seen;
            EXPECT_EQ(AnnPtAng[0][i], axis.row0) << axis.where << ", offset " << dx << ", " << dy;
            EXPECT_EQ(AnnPtAng[1][i], axis.row1) << axis.where << ", offset " << dx << ", " << dy;
        }
        // Keeps the check from passing with no matching point at all.
        EXPECT_GT(seen, 0) << axis.where;
    }
}

}  // namespace
}  // namespace kensa
