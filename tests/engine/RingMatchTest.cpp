#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/tables/PolarTables.h"
#include "engine/search/RingKernels.h"
#include "engine/search/SearchGeometry.h"

namespace kensa::test {
namespace {

using Stage = EngineProbe::RingStage;

class RingMatch : public EngineFixture {
protected:
    // The camera window registered with a class-1 wide frame; the work rasters then hold the
    // registered picture, as at the start of an inspection of the same picture.
    void RegisterCamera() {
        RegisterCameraWindow(BoundRect::FromCorners(110, 40, 190, 80));
        Working().thresholds = {0.6, 0.45, 0.5, 0};
    }
    void FlatGradients() {
        std::memset(Engine().Rasters().gradientX.v, 0, sizeof(Engine().Rasters().gradientX.v));
        std::memset(Engine().Rasters().gradientY.v, 0, sizeof(Engine().Rasters().gradientY.v));
    }
};

TEST(DirectionBinTest, EveryOneMultiplicationFormGivesTheBinOfTheExtendedDivisions) {
    constexpr long double kPiBy18 = 0.17453292519943295L;
    for (int32_t m = 0; m <= 628318; ++m) {
        const int32_t bin = static_cast<int32_t>(m / 100000.0L / kPiBy18);
        ASSERT_EQ(DirectionBin(m), bin) << m;
        ASSERT_EQ(DirectionBinInDouble(m), bin) << m;
        ASSERT_EQ(DirectionBinInFloat(m), bin) << m;
    }
    EXPECT_EQ(DirectionBin(628318), 35);
}

// The double-precision sums (with fused multiply-adds where the processor has them), of one
// window or of a whole run, must give the integers of the 64-bit sums as long as no sum can
// reach 2^53; the cells a ring votes stay far below the bound used here, sqrt(2^53 / 180).
TEST(RingKernelsTest, DoubleSumsOfProductsEqualTheIntegerSumsBelowTwoToThe53) {
    constexpr int32_t kLargestCell = 7'073'000;
    static_assert(int64_t{kLargestCell} * kLargestCell * kSetCells < (int64_t{1} << 53));
    static_assert(kLargestCell > kMostRingPoints * kLongestGradientLength);
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> cell(0, kLargestCell);
    std::uniform_int_distribution<int32_t> entry(-kLargestCell, kLargestCell);
    for (int round = 0; round < 200; ++round) {
        alignas(64) RunCells run;
        int32_t first[kSetCells], second[kSetCells];
        alignas(64) double firstDoubles[kSetCells], secondDoubles[kSetCells];
        for (int c = 0; c < kSetCells; ++c) {
            // The first rounds take every cell at its largest, the sums then at their largest.
            for (int lane = 0; lane < kWindowRun; ++lane) run[c][lane] = round < 2 ? kLargestCell : cell(random);
            first[c] = round == 0 ? kLargestCell : entry(random);
            second[c] = round == 0 ? -kLargestCell : entry(random);
            firstDoubles[c] = first[c];
            secondDoubles[c] = second[c];
        }
        RingSetSums runInDouble[kWindowRun], runExact[kWindowRun];
        SumRunProductsInDouble(run, firstDoubles, secondDoubles, runInDouble);
        SumRunProducts(run, first, second, runExact);
        for (int lane = 0; lane < kWindowRun; ++lane) {
            alignas(64) int32_t cells[kSetCells];
            for (int c = 0; c < kSetCells; ++c) cells[c] = run[c][lane];
            const RingSetSums exact = SumCellProducts(cells, first, second);
            for (const RingSetSums& sums :
                 {SumCellProductsInDouble(cells, firstDoubles, secondDoubles), runInDouble[lane], runExact[lane]}) {
                ASSERT_EQ(sums.energy, exact.energy) << round << ", lane " << lane;
                ASSERT_EQ(sums.dot[0], exact.dot[0]) << round << ", lane " << lane;
                ASSERT_EQ(sums.dot[1], exact.dot[1]) << round << ", lane " << lane;
            }
        }
    }
}

// The search takes a double-precision estimate for a similarity clearly below the thresholds
// it is compared with. Against thresholds at, just above and just below the similarity in
// extended precision, with sums where the estimate and that similarity differ in their last
// bits, it must be below exactly when that similarity is, and equal to it otherwise.
TEST(RingKernelsTest, TheSimilarityEstimateDecidesAsTheExtendedSimilarity) {
    std::mt19937_64 random(5);
    std::uniform_int_distribution<int64_t> dot(-(int64_t{1} << 52), int64_t{1} << 52);
    std::uniform_int_distribution<int64_t> energy(0, int64_t{1} << 52);
    std::uniform_real_distribution<double> norm(1, 1e7);
    int differing = 0;
    for (int round = 0; round < 20000; ++round) {
        const int64_t d = round == 0 ? 0 : dot(random);
        const double e = round == 1 ? 0 : static_cast<double>(energy(random));
        const double n = norm(random);
        const double exact = Similarity(d, e, n);
        differing += SimilarityEstimate(d, e, n) != exact;
        for (const double threshold : {exact, std::nextafter(exact, 2.0), std::nextafter(exact, -2.0)}) {
            const double w = SimilarityUnlessClearlyBelow(d, e, n, threshold);
            ASSERT_EQ(w < threshold, exact < threshold) << d << " " << e << " " << n;
            if (!(w < threshold)) {
                ASSERT_EQ(w, exact);
            }
        }
    }
    EXPECT_GT(differing, 1000) << "the estimate must differ from the similarity often enough to test";
}

// A run that votes only its wanted windows must give those windows the votes of a full run.
TEST(RingKernelsTest, ARunGivesEveryWantedWindowTheVotesOfAFullRun) {
    PreparePolarTables();
    constexpr int32_t kWidth = 64;
    std::mt19937 random(11);
    std::vector<uint32_t> polar(kWidth * kWidth);
    for (uint32_t& p : polar)
        p = static_cast<uint32_t>(random() % FullTurn) |
            (static_cast<uint32_t>(random() % (kLongestGradientLength + 1)) << kPolarDirectionBits);
    // Rings of 0, 1, 37, 60 and 5 points, as a set of any class has several rings of uneven size.
    const std::array<int32_t, kRingsPerSet + 1> ringStart{0, 0, 1, 38, 98, 103};
    std::vector<RingPoint> points(ringStart.back());
    for (RingPoint& point : points)
        point = {static_cast<int32_t>(random() % 40) * kWidth + static_cast<int32_t>(random() % 40),
                 static_cast<int32_t>(random() % FullTurn)};
    // Cells start out holding anything: a run sets its windows' cells, it does not add to them.
    alignas(64) static RunCells everyLane, someLanes;
    static RunVotes votes;
    std::memset(everyLane, 0x5A, sizeof everyLane);
    VoteRun(polar.data(), points.data(), ringStart.data(), kEveryLane, everyLane, votes);
    for (int mask = 1; mask <= kEveryLane; ++mask) {
        std::memset(someLanes, 0xA5, sizeof someLanes);
        VoteRun(polar.data(), points.data(), ringStart.data(), static_cast<LaneMask>(mask), someLanes, votes);
        for (int lane = 0; lane < kWindowRun; ++lane) {
            if (!((mask >> lane) & 1)) continue;
            for (int c = 0; c < kSetCells; ++c)
                ASSERT_EQ(someLanes[c][lane], everyLane[c][lane])
                    << "lanes " << mask << ", lane " << lane << ", cell " << c;
        }
    }
}

TEST_F(RingMatch, AUniformWindowCastsNoWeightAndIsRejectedAtTheInnermostSet) {
    engine.SelectSlot(1);
    Engine().sizeClass_ = 1;
    Working().thresholds = {0.6, 0.45, 0.5, 0};
    FlatGradients();
    engine.PrepareSearch();

    VoteHistogram hist{};
    EXPECT_EQ(engine.CastRingVotes(100, 100, 0, hist), 0);
    const auto sim = engine.ProgressiveSimilarity(120, 100, Stage::First);
    EXPECT_TRUE(sim.belowAtSetZero);
    EXPECT_EQ(sim.w, 0.0);
    EXPECT_EQ(Engine().Tables().cacheFlags[PositionIndex(120, 100)], 1) << "only the set-0 energy is cached";
}

// The search takes a ring set's energy and dot products from a histogram of that set alone,
// voted through the packed gradient raster; they must be those of the full vote histogram,
// for the registered template (summed in double precision, exact for such templates) and for
// one with entries too large for that (summed in 64-bit integers).
TEST_F(RingMatch, SetSumsAreTheProductsOfTheVoteHistograms) {
    RegisterCamera();
    Working().thresholds = {-1, -1, 0.5, 0};  // never stop early: every set of the class is summed
    InspectionSlot& t = WorkingTemplate();
    for (bool hugeTemplate : {false, true}) {
        if (hugeTemplate) t.descriptors[1][3][12] = 1 << 30;
        for (int32_t sizeClass : {1, 2, 4}) {
            Engine().sizeClass_ = sizeClass;
            engine.PrepareSearch();
            const int32_t last = kWorkWidth - TmpSize[sizeClass];
            for (const auto& [x, y] : {std::pair{0, 0}, {37, 11}, {last, 240 - TmpSize[sizeClass]}, {100, 60}}) {
                engine.EvaluateProgressive(x, y, Stage::Second);
                for (int k = 0; k <= sizeClass; ++k) {
                    VoteHistogram hist{};
                    const int64_t energy = engine.CastRingVotes(x, y, k, hist);
                    int64_t dot[2] = {0, 0};
                    for (int d = 0; d < 2; ++d)
                        for (int bin = 0; bin < kDirectionBins; ++bin)
                            for (int r = 10 * k + 2; r <= 10 * k + 10; r += 2)
                                dot[d] += int64_t{hist[bin][r]} * t.descriptors[d][bin][r];
                    const RingSetSums& sums = engine.Sums().Cached(PositionIndex(x, y), k);
                    const std::string where = std::to_string(sizeClass) + " (" + std::to_string(x) + ", " +
                                              std::to_string(y) + ") set " + std::to_string(k);
                    ASSERT_GT(energy, 0);
                    EXPECT_EQ(sums.energy, energy) << where;
                    EXPECT_EQ(sums.dot[0], dot[0]) << where;
                    EXPECT_EQ(sums.dot[1], dot[1]) << where;
                }
            }
        }
    }
}

TEST_F(RingMatch, VotingASetTwiceDoublesItsVotes) {
    RegisterCamera();
    VoteHistogram hist{};
    const int64_t once = engine.CastRingVotes(100, 60, 0, hist);
    const int64_t twice = engine.CastRingVotes(100, 60, 0, hist);
    ASSERT_GT(once, 0);
    EXPECT_EQ(twice, 4 * once);
}

TEST_F(RingMatch, TheRegisteredSquaresMatchThemselvesInBothStages) {
    RegisterCamera();
    const BoundRect box = Working().descriptorArea;
    const auto first = engine.ProgressiveSimilarity(box.X1, box.Y1, Stage::First);
    const auto second = engine.ProgressiveSimilarity(box.X2 - 40, box.Y2 - 40, Stage::Second);
    EXPECT_FALSE(first.belowAtSetZero);
    EXPECT_DOUBLE_EQ(first.w, 1.0);
    EXPECT_DOUBLE_EQ(second.w, 1.0);
    const int32_t p2 = PositionIndex(box.X2 - 40, box.Y2 - 40);
    EXPECT_EQ(Engine().Tables().cacheFlags[p2], 0x303) << "energies and dot products of sets 0 and 1";
}

// With Compare[1] above every similarity, the first stage rejects every position, while the
// second stage still accepts a position on its set-0 similarity.
TEST_F(RingMatch, AboveTheInnerThresholdOnlyTheSecondStageCanAccept) {
    RegisterCamera();
    Working().thresholds[1] = 2.0;
    const BoundRect box = Working().descriptorArea;
    const auto first = engine.ProgressiveSimilarity(box.X1, box.Y1, Stage::First);
    const auto second = engine.ProgressiveSimilarity(box.X2 - 40, box.Y2 - 40, Stage::Second);
    EXPECT_TRUE(first.belowAtSetZero);
    EXPECT_TRUE(second.belowAtSetZero);
    EXPECT_GE(second.w, Working().thresholds[0]);

    Engine().Tables().candidates[3][0] = Engine().Tables().candidates[4][0] = Engine().Tables().candidates[5][0] = Engine().Tables().candidates[6][0] = 0;
    const double w = engine.MatchAnnulus(box.X1 + 20, box.Y1 + 20, 0);
    EXPECT_GE(w, Working().thresholds[0]);
    EXPECT_EQ(Engine().Tables().candidates[5][0], ScoreOf(w));
}

// Around the registered first square the second square is found where it was registered,
// at rotation 0, and every visited annulus position is memoised.
TEST_F(RingMatch, TheSecondSquareIsFoundOnTheAnnulusAtItsRegisteredPlace) {
    RegisterCamera();
    const BoundRect box = Working().descriptorArea;
    const double w = engine.MatchAnnulus(box.X1 + 20, box.Y1 + 20, 0);
    EXPECT_DOUBLE_EQ(w, 1.0);
    EXPECT_EQ(Engine().Tables().candidates[3][0], box.X2 - 40);
    EXPECT_EQ(Engine().Tables().candidates[4][0], box.Y2 - 40);
    EXPECT_EQ(Engine().Tables().candidates[5][0], 100000);
    EXPECT_EQ(Engine().Tables().candidates[6][0], 0);
    EXPECT_EQ(Engine().Rasters().matchMemo(box.X2 - 40, box.Y2 - 40), 100000);
}

// A memoised score is taken as it stands: no votes are cast, and a memoised rejection is
// skipped.
TEST_F(RingMatch, MemoisedPositionsAreNotEvaluatedAgain) {
    engine.SelectSlot(1);
    SetWideFrame(Working(), 1, BoundRect::FromCorners(110, 40, 190, 80));
    Engine().sizeClass_ = 1;
    Working().thresholds = {0.6, 0.45, 0.5, 0};
    for (int x = 0; x < kWorkWidth; ++x)
        for (int y = 0; y < kWorkHeight; ++y) Engine().Rasters().matchMemo(x, y) = 77777;
    const double w = engine.MatchAnnulus(150, 120, 3);
    EXPECT_DOUBLE_EQ(w, 0.77777);
    EXPECT_EQ(Engine().Tables().candidates[5][3], 77777);
    for (int p = 0; p < kPositionCount; ++p) ASSERT_EQ(Engine().Tables().cacheFlags[p], 0);

    for (int x = 0; x < kWorkWidth; ++x)
        for (int y = 0; y < kWorkHeight; ++y) Engine().Rasters().matchMemo(x, y) = 1;
    EXPECT_EQ(engine.MatchAnnulus(150, 120, 4), 0.0);
}

}  // namespace
}  // namespace kensa::test
