#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include <kensa/Errors.h>
#include "engine/tables/PolarTables.h"
#include "engine/search/SearchGeometry.h"

namespace kensa::test {
namespace {

using Positions = std::set<std::pair<int, int>>;
using Stage = EngineProbe::RingStage;

class FirstStage : public EngineFixture {
protected:
    static constexpr int kT = 41;  // class 1

    // The camera window's gradients and a class-1 template; the search area set by the test.
    void Prepare(BoundRect search, double compare0, double compare1) {
        RegisterCameraWindow(BoundRect::FromCorners(110, 40, 190, 80));
        Working().searchArea = search;
        Working().thresholds = {compare0, compare1, 0.5, 0};
        engine.SelectSlot(1);
    }
    // Positions the first stage evaluated: those whose set-0 energy it cached.
    static Positions Evaluated() {
        Positions out;
        for (int y = 0; y < kWorkHeight; ++y)
            for (int x = 0; x < kWorkWidth; ++x)
                if (Engine().Tables().cacheFlags[PositionIndex(x, y)] & 1) out.insert({x, y});
        return out;
    }
};

// Nothing is rejected at set 0 (Compare[1] = 0): every row is scanned from X1, odd rows from
// X1 + 1, up to X2 - T - 1; the last admissible column X2 - T is never scanned.
TEST_F(FirstStage, ScansOddRowsFromTheNextColumnAndStopsBeforeTheLastAdmissibleColumn) {
    const int x1 = 10, y1 = 21;
    Prepare(BoundRect::FromCorners(x1, y1, x1 + kT + 4, y1 + kT + 2), 2.0, 0.0);
    engine.RunFirstStage();
    const Positions expected = {{11, 21}, {12, 21}, {13, 21},
                                {10, 22}, {11, 22}, {12, 22}, {13, 22},
                                {11, 23}, {12, 23}, {13, 23}};
    EXPECT_EQ(Evaluated(), expected);
    EXPECT_EQ(engine.topCount_, 0);
}

// Everything is rejected at set 0 (Compare[1] = 2): a position whose upper and left neighbours
// were both rejected is skipped and left unmarked.
TEST_F(FirstStage, SkipsAPositionWhoseUpperAndLeftNeighboursWereRejected) {
    const int x1 = 10, y1 = 20;
    Prepare(BoundRect::FromCorners(x1, y1, x1 + kT + 7, y1 + kT + 2), 0.6, 2.0);
    engine.RunFirstStage();
    const Positions expected = {{10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20}, {15, 20}, {16, 20},
                                {11, 21}, {13, 21}, {15, 21},
                                {10, 22}, {12, 22}, {14, 22}, {16, 22}};
    EXPECT_EQ(Evaluated(), expected);
    for (const auto& [x, y] : expected) EXPECT_EQ(Engine().Rasters().skipMarks(x, y), 1) << x << " " << y;
    EXPECT_EQ(Engine().Rasters().skipMarks(12, 21), 0) << "a skipped position is not marked";
}

// A threshold equal to a position's similarity does not reject it, one just above does: at
// the innermost set (Compare[1]) and at the last set (Compare[0]), where the position then is
// or is not a candidate with the score of its similarity.
TEST_F(FirstStage, APositionIsRejectedExactlyBelowItsSimilarity) {
    const int x = 112, y = 40;  // a search area of this one position, near the template's own
    Prepare(BoundRect::FromCorners(x, y, x + kT + 1, y + kT), 0.0, 2.0);
    engine.PrepareSearch();
    const double setZero = engine.EvaluateProgressive(x, y, Stage::First).w;  // stops at set 0
    Working().thresholds[1] = -1;
    Working().thresholds[0] = -1;
    const double last = engine.EvaluateProgressive(x, y, Stage::First).w;
    ASSERT_GT(setZero, 0.1);
    ASSERT_GT(last, 0.1);
    struct Case {
        double compare0, compare1;
        bool passesSetZero, candidate;
    };
    for (const Case& c : {Case{-1, setZero, true, true}, Case{-1, std::nextafter(setZero, 2.0), false, false},
                          Case{last, -1, true, true}, Case{std::nextafter(last, 2.0), -1, true, false}}) {
        Engine().ClearInspectionState();
        Working().thresholds[0] = c.compare0;
        Working().thresholds[1] = c.compare1;
        engine.RunFirstStage();
        EXPECT_EQ(Engine().Rasters().skipMarks(x, y), c.passesSetZero ? 0 : 1) << c.compare0 << " " << c.compare1;
        ASSERT_EQ(engine.candidateCount_, c.candidate ? 1 : 0) << c.compare0 << " " << c.compare1;
        if (c.candidate) {
            EXPECT_EQ(Engine().Tables().candidates[2][0], ScoreOf(last));
        }
    }
}

TEST_F(FirstStage, ASearchAreaLowerThanTheWindowScansNothing) {
    Prepare(BoundRect::FromCorners(2, 2, 316, 2 + kT - 1), 0.0, 0.0);
    engine.RunFirstStage();
    EXPECT_TRUE(Evaluated().empty());
}

// With many accepted positions the list keeps the 90 best as they come: each position that
// entered has a column, in order of entry, and every column that left the list scores no more
// than the smallest score still in it.
TEST_F(FirstStage, KeepsTheNinetyBestAndAColumnForEveryPositionThatEntered) {
    Prepare(BoundRect::FromCorners(2, 2, 316, 236), 0.2, 0.0);
    engine.RunFirstStage();
    ASSERT_EQ(engine.topCount_, 90);
    ASSERT_GT(engine.candidateCount_, 90);

    std::vector<bool> listed(engine.candidateCount_, false);
    int32_t smallest = Engine().Tables().topScores[0];
    for (int j = 0; j < 90; ++j) {
        const int c = Engine().Tables().topCandidates[j] - 1;
        ASSERT_GE(c, 0);
        EXPECT_EQ(Engine().Tables().candidates[2][c], Engine().Tables().topScores[j]);
        listed[c] = true;
        smallest = std::min(smallest, Engine().Tables().topScores[j]);
    }
    for (int c = 0; c < engine.candidateCount_; ++c) {
        if (c > 0) {
            EXPECT_GT(PositionIndex(Engine().Tables().candidates[0][c], Engine().Tables().candidates[1][c]),
                      PositionIndex(Engine().Tables().candidates[0][c - 1], Engine().Tables().candidates[1][c - 1]));
        }
        if (!listed[c]) {
            EXPECT_LE(Engine().Tables().candidates[2][c], smallest) << c;
        }
        for (int f = 3; f < 8; ++f) EXPECT_EQ(Engine().Tables().candidates[f][c], 0);
    }
}

// The second stage matches the candidates' annuli on all threads; it must leave the memo and
// every candidate's second square as the walk over the annuli in list order does, one memo
// visit after another, also where memos are left from an earlier search (rejected or scored).
TEST_F(FirstStage, TheSecondStageLeavesWhatTheWalkOverTheAnnuliLeaves) {
    Prepare(BoundRect::FromCorners(2, 2, 316, 236), 0.2, 0.0);
    for (int p = 0; p < Raster::kColumns * Raster::kRows; ++p) {
        if (p % 7 == 0) Engine().Rasters().matchMemo.v[p] = 1;  // rejected
        if (p % 11 == 0) Engine().Rasters().matchMemo.v[p] = 30000 + p % 50000;
    }
    engine.RunFirstStage();
    ASSERT_EQ(engine.topCount_, 90);
    const Raster memoBefore = Engine().Rasters().matchMemo;

    SearchState& t = Engine().Tables();
    const int32_t h = TmpHalf[1];
    for (int j = 0; j < engine.topCount_; ++j) {
        const int32_t c = t.topCandidates[j] - 1;
        engine.MatchAnnulus(t.candidates[0][c] + h, t.candidates[1][c] + h, c);
    }
    const Raster memoOfTheWalk = Engine().Rasters().matchMemo;
    std::vector<std::vector<int32_t>> squaresOfTheWalk;
    for (int f = 3; f < 7; ++f) {
        squaresOfTheWalk.emplace_back(t.candidates[f], t.candidates[f] + engine.candidateCount_);
        std::fill(t.candidates[f], t.candidates[f] + engine.candidateCount_, 0);
    }
    Engine().Rasters().matchMemo = memoBefore;

    engine.RunSecondStage();
    for (int p = 0; p < Raster::kColumns * Raster::kRows; ++p)
        ASSERT_EQ(Engine().Rasters().matchMemo.v[p], memoOfTheWalk.v[p]) << p;
    for (int f = 3; f < 7; ++f)
        EXPECT_EQ(std::vector<int32_t>(t.candidates[f], t.candidates[f] + engine.candidateCount_),
                  squaresOfTheWalk[f - 3])
            << "field " << f;
    EXPECT_GT(engine.bestCount_, 0);
}

struct RankedCase {
    const char* name;
    std::vector<int32_t> scores;  // offered in order
    std::vector<int32_t> list;    // resulting scores by slot
};

class RankedListTest : public ::testing::TestWithParam<RankedCase> {};

// A list of three: full after three offers; a later score enters only when it is not below
// the smallest, replacing the first slot that holds the smallest.
TEST_P(RankedListTest, KeepsTheBestInPlace) {
    int32_t scores[3] = {};
    int32_t cands[3] = {};
    RankedList list(scores, cands, 3);
    int32_t n = 0;
    for (const int32_t s : GetParam().scores)
        if (list.Admits(s)) list.Insert(s, ++n);
    EXPECT_EQ(std::vector<int32_t>(scores, scores + list.Count()), GetParam().list);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, RankedListTest,
    ::testing::Values(RankedCase{"FillsInOrder", {5, 9, 7}, {5, 9, 7}},
                      RankedCase{"BelowTheSmallestStaysOut", {5, 9, 7, 4}, {5, 9, 7}},
                      RankedCase{"EqualToTheSmallestReplacesIt", {5, 9, 7, 5}, {5, 9, 7}},
                      RankedCase{"AboveReplacesTheSmallest", {5, 9, 7, 8}, {8, 9, 7}},
                      RankedCase{"FirstOfEqualSmallestGoes", {6, 6, 9, 8}, {8, 6, 9}},
                      RankedCase{"JustWrittenSmallestGoesFirst", {6, 9, 6, 8}, {6, 9, 8}},
                      RankedCase{"NewestSmallestGoesNext", {6, 9, 7, 6, 8}, {8, 9, 7}}),
    [](const auto& info) { return info.param.name; });

// Equal scores: the newer offer takes the place of the one just written.
TEST(RankedList, OnEqualScoresTheNewerOneWins) {
    int32_t scores[2] = {};
    int32_t cands[2] = {};
    RankedList list(scores, cands, 2);
    for (int32_t n = 1; n <= 3; ++n)
        if (list.Admits(50)) list.Insert(50, n);
    EXPECT_EQ(cands[0], 1);
    EXPECT_EQ(cands[1], 3);
}

class Inspection : public EngineFixture {};

TEST_F(Inspection, AnIndexOutsideTheSlotsInUseReturnsZero) {
    Working().verdict = 7;
    EXPECT_EQ(engine.Inspect(Engine().Slots().count), 0);
    EXPECT_EQ(engine.Inspect(-1), 0);
    EXPECT_EQ(Working().verdict, 7);
}

TEST_F(Inspection, ASearchAreaOutsideTheRasterIsRefused) {
    SetWideFrame(Working(), 1, BoundRect::FromCorners(110, 40, 190, 80));
    Working().searchArea = BoundRect::FromCorners(-3, 2, 316, 236);
    EXPECT_THROW(engine.Inspect(1), Error);
}

// Linked to its own number, the slot centres its reference window on the centre its previous
// inspection found, kept inside the picture.
TEST_F(Inspection, ALinkToItselfCentresTheWindowOnTheLastFoundCentre) {
    Engine().Picture().source.SetSize(640, 480, kBlack);
    Engine().Picture().sourceWidth = 640;
    Engine().Picture().sourceHeight = 480;
    SetWideFrame(Working(), 1, BoundRect::FromCorners(110, 40, 190, 80));
    Engine().Slots().savedReferenceWindows[1] = BoundRect::FromCorners(100, 100, 419, 339);
    Working().thresholds = {0.6, 0.45, 0.5, 0};
    Working().linkedSlot = 1;
    Working().results[6] = 52360;
    Working().results[16] = 300;
    Working().results[17] = 150;
    engine.Inspect(1);
    EXPECT_EQ(Working().referenceWindow, BoundRect::FromCorners(140, 30, 459, 269));

    Working().results[16] = 600;  // too far right: the window stops at the picture's edge
    engine.ClearInspectionState();
    engine.Inspect(1);
    EXPECT_EQ(Working().referenceWindow, BoundRect::FromCorners(320, 30, 639, 269));
}

TEST_F(Inspection, ALinkToAMissingSlotIsDropped) {
    Engine().Picture().source.SetSize(320, 240, kBlack);
    Engine().Picture().sourceWidth = 320;
    Engine().Picture().sourceHeight = 240;
    SetWideFrame(Working(), 1, BoundRect::FromCorners(110, 40, 190, 80));
    Working().thresholds = {0.6, 0.45, 0.5, 0};
    Working().linkedSlot = 4;
    EXPECT_EQ(engine.Inspect(1), 2);
    EXPECT_EQ(Working().linkedSlot, 0);
}

// The overview slot works on the whole picture reduced to the view's reference window size.
// Its frame is 80 x 60 (even sides) and its template squares lie one row below the frame
// centre (rows cy - h + 1 .. cy + h + 1), so the verification rectangle does not sit exactly on
// the frame: the unchanged picture is found within a pixel or two, correlating below 1.
TEST_F(Inspection, AnOverviewSlotFindsItsPatternInTheReducedPicture) {
    const Bitmap24 picture = Crop(LoadPhoto("camera384.bmp"), 0, 0, 384, 288);
    Pictures().Put("overview", picture);
    Engine().Picture().registrationFile = "overview";
    Engine().Picture().source = picture;
    Engine().Picture().sourceWidth = 384;
    Engine().Picture().sourceHeight = 288;
    Engine().Picture().viewWindow = BoundRect::FromCorners(0, 0, 266, 199);  // 320 x 240 at the view scale 5/6
    SlotRecord& r = Engine().Slots().entries[0]->record;
    r.registrationState = 3;
    r.smoothingDivisor = 42;
    r.sizeClass = 1;
    r.referenceWindow = BoundRect::FromCorners(32, 24, 351, 263);
    engine.RegisterTemplate(0);
    ASSERT_EQ(r.registrationState, 3);
    ASSERT_EQ(r.inspectionFrame, BoundRect::FromCorners(8, 6, 87, 65));  // scale 0.25

    r.thresholds = {0.6, 0.45, 0.5, 0};
    EXPECT_EQ(engine.Inspect(0), 1);
    EXPECT_GE(r.results[7], 50000);
    EXPECT_LE(std::abs(r.results[6]), 3491) << "within 2 degrees";
    EXPECT_LE(std::abs(r.results[16] - (r.inspectionFrame.X1 + r.inspectionFrame.W / 2)), 1);
    EXPECT_LE(std::abs(r.results[17] - (r.inspectionFrame.Y1 + r.inspectionFrame.H / 2)), 1);
}

}  // namespace
}  // namespace kensa::test
