#include <gtest/gtest.h>

#include <cstring>

#include "EngineTestSupport.h"
#include "imaging/PolarTables.h"
#include "imaging/SearchGeometry.h"

namespace kensa::test {
namespace {

using Stage = EngineProbe::TRingStage;

class RingMatch : public EngineFixture {
protected:
    // The camera window registered with a class-1 wide frame; the work rasters then hold the
    // registered picture, as at the start of an inspection of the same picture.
    void RegisterCamera() {
        RegisterCameraWindow(TBoundRect::FromCorners(110, 40, 190, 80));
        Working().Compare = {0.6, 0.45, 0.5, 0};
    }
    void FlatGradients() {
        std::memset(imgGradX.v, 0, sizeof(imgGradX.v));
        std::memset(imgGradY.v, 0, sizeof(imgGradY.v));
    }
};

TEST(DirectionBinTest, OneMultiplicationGivesTheBinOfTheExtendedDivisions) {
    constexpr long double kPiBy18 = 0.17453292519943295L;
    for (int32_t m = 0; m <= 628318; ++m)
        ASSERT_EQ(DirectionBin(m), static_cast<int32_t>(m / 100000.0L / kPiBy18)) << m;
    EXPECT_EQ(DirectionBin(628318), 35);
}

TEST_F(RingMatch, AUniformWindowCastsNoWeightAndIsRejectedAtTheInnermostSet) {
    engine.SelectSlot(1);
    SizeClass = 1;
    Working().Compare = {0.6, 0.45, 0.5, 0};
    FlatGradients();

    EXPECT_EQ(engine.fncRingVote(100, 100, 0), 0);
    const auto sim = engine.fncProgressive(120, 100, Stage::First);
    EXPECT_TRUE(sim.belowAtSetZero);
    EXPECT_EQ(sim.w, 0.0);
    EXPECT_EQ(CacheFlags[PositionIndex(120, 100)], 1) << "only the set-0 energy is cached";
}

TEST_F(RingMatch, VotingASetTwiceDoublesItsVotes) {
    RegisterCamera();
    const int64_t once = engine.fncRingVote(100, 60, 0);
    const int64_t twice = engine.fncRingVote(100, 60, 0);
    ASSERT_GT(once, 0);
    EXPECT_EQ(twice, 4 * once);
}

TEST_F(RingMatch, TheRegisteredSquaresMatchThemselvesInBothStages) {
    RegisterCamera();
    const TBoundRect box = Working().rctProc;
    const auto first = engine.fncProgressive(box.X1, box.Y1, Stage::First);
    const auto second = engine.fncProgressive(box.X2 - 40, box.Y2 - 40, Stage::Second);
    EXPECT_FALSE(first.belowAtSetZero);
    EXPECT_DOUBLE_EQ(first.w, 1.0);
    EXPECT_DOUBLE_EQ(second.w, 1.0);
    const int32_t p2 = PositionIndex(box.X2 - 40, box.Y2 - 40);
    EXPECT_EQ(CacheFlags[p2], 0x303) << "energies and dot products of sets 0 and 1";
}

// With Compare[1] above every similarity, the first stage rejects every position, while the
// second stage still accepts a position on its set-0 similarity.
TEST_F(RingMatch, AboveTheInnerThresholdOnlyTheSecondStageCanAccept) {
    RegisterCamera();
    Working().Compare[1] = 2.0;
    const TBoundRect box = Working().rctProc;
    const auto first = engine.fncProgressive(box.X1, box.Y1, Stage::First);
    const auto second = engine.fncProgressive(box.X2 - 40, box.Y2 - 40, Stage::Second);
    EXPECT_TRUE(first.belowAtSetZero);
    EXPECT_TRUE(second.belowAtSetZero);
    EXPECT_GE(second.w, Working().Compare[0]);

    CandTbl[3][0] = CandTbl[4][0] = CandTbl[5][0] = CandTbl[6][0] = 0;
    const double w = engine.fncRingMatch(box.X1 + 20, box.Y1 + 20, 0);
    EXPECT_GE(w, Working().Compare[0]);
    EXPECT_EQ(CandTbl[5][0], ScoreOf(w));
}

// Around the registered first square the second square is found where it was registered,
// at rotation 0, and every visited annulus position is memoised.
TEST_F(RingMatch, TheSecondSquareIsFoundOnTheAnnulusAtItsRegisteredPlace) {
    RegisterCamera();
    const TBoundRect box = Working().rctProc;
    const double w = engine.fncRingMatch(box.X1 + 20, box.Y1 + 20, 0);
    EXPECT_DOUBLE_EQ(w, 1.0);
    EXPECT_EQ(CandTbl[3][0], box.X2 - 40);
    EXPECT_EQ(CandTbl[4][0], box.Y2 - 40);
    EXPECT_EQ(CandTbl[5][0], 100000);
    EXPECT_EQ(CandTbl[6][0], 0);
    EXPECT_EQ(imgMatch(box.X2 - 40, box.Y2 - 40), 100000);
}

// A memoised score is taken as it stands: no votes are cast, and a memoised rejection is
// skipped.
TEST_F(RingMatch, MemoisedPositionsAreNotEvaluatedAgain) {
    engine.SelectSlot(1);
    SetWideFrame(Working(), 1, TBoundRect::FromCorners(110, 40, 190, 80));
    SizeClass = 1;
    Working().Compare = {0.6, 0.45, 0.5, 0};
    for (int x = 0; x < kWorkWidth; ++x)
        for (int y = 0; y < kWorkHeight; ++y) imgMatch(x, y) = 77777;
    const double w = engine.fncRingMatch(150, 120, 3);
    EXPECT_DOUBLE_EQ(w, 0.77777);
    EXPECT_EQ(CandTbl[5][3], 77777);
    for (int p = 0; p < kPositionCount; ++p) ASSERT_EQ(CacheFlags[p], 0);

    for (int x = 0; x < kWorkWidth; ++x)
        for (int y = 0; y < kWorkHeight; ++y) imgMatch(x, y) = 1;
    EXPECT_EQ(engine.fncRingMatch(150, 120, 4), 0.0);
}

}  // namespace
}  // namespace kensa::test
