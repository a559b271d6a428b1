#include <gtest/gtest.h>

#include <algorithm>

#include "ImagingTestSupport.h"

namespace kensa {
namespace {

bool AllZero(const TImgAry& a) {
    return std::all_of(std::begin(a.v), std::end(a.v), [](int32_t c) { return c == 0; });
}

// ---- Work buffers ------------------------------------------------------------------------

TEST(WorkBufferLayout, ColumnsAreContiguousAndPositionsRowMajor) {
    TImgAry& a = imgGray;
    EXPECT_EQ(&a(17, 31) + 1, &a(17, 32));
    EXPECT_EQ(&a(17, 31) + 241, &a(18, 31));
    EXPECT_EQ(&a(320, 240), &a.v[320 * 241 + 240]);
    EXPECT_EQ(sizeof(TImgAry), 309444u);
    EXPECT_EQ(PositionIndex(0, 1), 320);
    EXPECT_EQ(PositionIndex(319, 239), 76799);
    EXPECT_EQ(kPositionCount, 76801);
}

class DataInitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::Engine(); }

    // Marks the far corners of every buffer DataInit clears.
    static void MarkClearedBuffers() {
        SetSumsReady[0] = 1;
        SetSumsReady[76800] = 0x1f;
        SecondStageReady[76799] = 1;
        SecondStageReady[40000] = 1;
        CacheFlags[0] = 0x1f1f;
        CacheFlags[76800] = 5;
        imgSkip(320, 0) = 6;
        imgSkip(0, 240) = 7;
        imgMatch(320, 240) = 8;
        imgMatch(160, 120) = 9;
    }

    // Fills every buffer DataInit must leave alone with its own value.
    static void FillKeptBuffers() {
        std::fill(std::begin(imgGray.v), std::end(imgGray.v), 11);
        std::fill(std::begin(imgSmooth.v), std::end(imgSmooth.v), 12);
        std::fill(std::begin(imgGradX.v), std::end(imgGradX.v), 13);
        std::fill(std::begin(imgGradY.v), std::end(imgGradY.v), 14);
        std::fill(&CandTbl[0][0], &CandTbl[0][0] + 8 * kPositionCount, 15);
        std::fill(&EnergyCache[0][0], &EnergyCache[0][0] + 5 * kPositionCount, 16.5);
        std::fill(&DotCache[0][0], &DotCache[0][0] + 5 * kPositionCount, int64_t{17});
        std::fill(std::begin(TopScore), std::end(TopScore), 18);
        std::fill(std::begin(TopCand), std::end(TopCand), 19);
        std::fill(std::begin(BestScore), std::end(BestScore), 20);
        std::fill(std::begin(BestCand), std::end(BestCand), 21);
    }
};

TEST_F(DataInitTest, ClearsCacheFlagsSearchStateAndScanMarksToTheLastCell) {
    MarkClearedBuffers();
    test::Engine().DataInit();

    auto allZero = [](const auto& buffer) {
        return std::all_of(std::begin(buffer), std::end(buffer), [](auto c) { return c == 0; });
    };
    EXPECT_TRUE(allZero(SetSumsReady));
    EXPECT_TRUE(allZero(SecondStageReady));
    EXPECT_TRUE(allZero(CacheFlags));
    EXPECT_TRUE(AllZero(imgSkip));
    EXPECT_TRUE(AllZero(imgMatch));
}

TEST_F(DataInitTest, LeavesEveryOtherBufferUnchanged) {
    FillKeptBuffers();
    test::Engine().DataInit();

    auto all = [](auto first, auto last, auto value) {
        return std::all_of(first, last, [value](auto c) { return c == value; });
    };
    EXPECT_TRUE(all(std::begin(imgGray.v), std::end(imgGray.v), 11));
    EXPECT_TRUE(all(std::begin(imgSmooth.v), std::end(imgSmooth.v), 12));
    EXPECT_TRUE(all(std::begin(imgGradX.v), std::end(imgGradX.v), 13));
    EXPECT_TRUE(all(std::begin(imgGradY.v), std::end(imgGradY.v), 14));
    EXPECT_TRUE(all(&CandTbl[0][0], &CandTbl[0][0] + 8 * kPositionCount, 15));
    EXPECT_TRUE(all(&EnergyCache[0][0], &EnergyCache[0][0] + 5 * kPositionCount, 16.5));
    EXPECT_TRUE(all(&DotCache[0][0], &DotCache[0][0] + 5 * kPositionCount, int64_t{17}));
    EXPECT_TRUE(all(std::begin(TopScore), std::end(TopScore), 18));
    EXPECT_TRUE(all(std::begin(TopCand), std::end(TopCand), 19));
    EXPECT_TRUE(all(std::begin(BestScore), std::end(BestScore), 20));
    EXPECT_TRUE(all(std::begin(BestCand), std::end(BestCand), 21));
}

TEST_F(DataInitTest, NewEngineHasNoDecoderAndStartsAtSlotZero) {
    CurNum = 4;
    MarkClearedBuffers();
    {
        test::EngineProbe engine;
        EXPECT_EQ(CurNum, 0);
        EXPECT_EQ(engine.DeCode39(), nullptr);
        EXPECT_EQ(SetSumsReady[76800], 0);
        EXPECT_EQ(imgMatch(320, 240), 0);
    }
}

// ---- Slots -------------------------------------------------------------------------------

void ExpectFreshSlot(const TImgPrcData& slot, int32_t index) {
    SCOPED_TRACE(testing::Message() << "slot " << index);
    const TImageData& r = slot.rcdIdat;
    EXPECT_EQ(r.No, index);
    const TBoundRect unset{};
    EXPECT_TRUE(r.rctSize == unset && r.rctSearch == unset && r.rctProc == unset &&
                r.rctResave == unset);
    for (int32_t field : {r.Mode, r.Gray, r.Soft, r.Emboth, r.Process, r.Revision, r.Noise, r.Tray,
                          r.Ppar, r.Jude, r.tmCus, r.tmNo})
        EXPECT_EQ(field, 0);
    EXPECT_TRUE(std::all_of(r.Compare.begin(), r.Compare.end(), [](double c) { return c == 0; }));
    EXPECT_TRUE(std::all_of(r.intDt.begin(), r.intDt.end(), [](int32_t c) { return c == 0; }));
    EXPECT_TRUE(r.FileName.empty());
    EXPECT_TRUE(r.strBarCode.empty());

    EXPECT_TRUE(std::all_of(slot.tmSum.begin(), slot.tmSum.end(), [](double c) { return c == 0; }));
    EXPECT_TRUE(std::all_of(slot.tmSrc.begin(), slot.tmSrc.end(), [](int32_t c) { return c == 0; }));
    const int32_t* hist = &slot.tmHst[0][0][0];
    EXPECT_TRUE(std::all_of(hist, hist + sizeof(slot.tmHst) / sizeof(int32_t),
                            [](int32_t c) { return c == 0; }));
    EXPECT_EQ(slot.tmST1, 0);
    EXPECT_EQ(slot.tmST2, 0);
    EXPECT_EQ(slot.tmSrcC, 0);
}

class SlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrcDataCount = 2;
        ResetSlots();
    }

    static void Scribble(TImgPrcData& slot) {
        slot.rcdIdat.Mode = 3;
        slot.rcdIdat.tmNo = 4;
        slot.rcdIdat.strBarCode = "ABC";
        slot.rcdIdat.Compare[3] = 0.5;
        slot.tmSrc[76800] = 9;
        slot.tmHst[1][35][50] = 9;
        slot.tmSrcC = 9;
    }
};

TEST_F(SlotTest, ResetGivesTwoFreshNumberedSlots) {
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_NE(PrcData[i], nullptr);
        ExpectFreshSlot(*PrcData[i], i);
    }
    for (int32_t i = 2; i < kMaxSlots; ++i) EXPECT_EQ(PrcData[i], nullptr) << "entry " << i;
    EXPECT_EQ(WorkingSlot(), PrcData[1].get());
}

TEST_F(SlotTest, RepeatedResetsReplaceBothSlotsAndKeepTwo) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "reset " << round);
        Scribble(*PrcData[0]);
        Scribble(*PrcData[1]);
        RefRects[1] = TBoundRect::FromCorners(10, 10, 329, 249);
        ResetSlots();
        EXPECT_EQ(PrcDataCount, 2);
        ExpectFreshSlot(*PrcData[0], 0);
        ExpectFreshSlot(*PrcData[1], 1);
        EXPECT_EQ(RefRects[1], TBoundRect{});
        for (int32_t i = 2; i < kMaxSlots; ++i) EXPECT_EQ(PrcData[i], nullptr);
    }
}

TEST_F(SlotTest, CurrentRecordFollowsTheReplacedSlot) {
    ASSERT_TRUE(test::Engine().SelectSlot(1));
    ResetSlots();
    EXPECT_EQ(pCurIdat, &PrcData[1]->rcdIdat);
}

TEST_F(SlotTest, SelectingASlotPublishesItsIndexRecordAndSizeClass) {
    PrcData[1]->rcdIdat.tmNo = 3;
    ASSERT_TRUE(test::Engine().SelectSlot(1));
    EXPECT_EQ(CurNum, 1);
    EXPECT_EQ(pCurIdat, &PrcData[1]->rcdIdat);
    EXPECT_EQ(SizeClass, 3);
}

TEST_F(SlotTest, SelectingASlotNotInUseChangesNothing) {
    PrcData[0]->rcdIdat.tmNo = 2;
    ASSERT_TRUE(test::Engine().SelectSlot(0));
    for (int32_t index : {2, -1, 5, 6}) {
        SCOPED_TRACE(testing::Message() << "index " << index);
        EXPECT_FALSE(test::Engine().SelectSlot(index));
        EXPECT_EQ(CurNum, 0);
        EXPECT_EQ(pCurIdat, &PrcData[0]->rcdIdat);
        EXPECT_EQ(SizeClass, 2);
    }
}

}  // namespace
}  // namespace kensa
