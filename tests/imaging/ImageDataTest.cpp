/*
 * Checks the engine's work buffers and slots: that zeroed allocations start at zero, how rasters
 * and position indices are laid out, which buffers ClearInspectionState clears and which it keeps,
 * what a newly made engine holds, and how ResetSlots and SelectSlot replace and publish slots.
 * Most tests share the one engine from test::Engine(), so values set in one test stay for the
 * next. SlotTest's SetUp therefore sets the slot count to 2 and resets the slots before each test,
 * and the clearing tests mark or fill buffers themselves before calling ClearInspectionState.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ImagingTestSupport.h"
#include "support/ZeroedAllocation.h"

namespace kensa {
namespace {

bool AllZero(const Raster& a) {
    return std::all_of(std::begin(a.v), std::end(a.v), [](int32_t c) { return c == 0; });
}

// ---- Work buffers ------------------------------------------------------------------------

// A buffer larger than one 2 MiB page, to cross the boundaries of the pages it may get.
struct LargeBuffer {
    // 3 << 20 four-byte cells make 12 MiB.
    int32_t cells[3 << 20];
};

TEST(ZeroedBuffers, StartZeroedWhateverWasReleasedBefore) {
    // The second round may get the memory the first round filled with -1, so it checks that
    // AllocateZeroed zeroes memory that was used before.
    for (int round = 0; round < 2; ++round) {
        ZeroedBuffer<LargeBuffer> buffer = AllocateZeroed<LargeBuffer>();
        int32_t* cells = buffer->cells;
        const size_t count = std::size(buffer->cells);
        EXPECT_TRUE(std::all_of(cells, cells + count, [](int32_t c) { return c == 0; })) << "round " << round;
        std::fill(cells, cells + count, -1);  // a released buffer leaves nothing behind
    }
}

TEST(WorkBufferLayout, ColumnsAreContiguousAndPositionsRowMajor) {
    Raster& a = test::Engine().Rasters().gray;
    // One step in y moves one cell and one step in x moves 241, so each column holds rows 0..240
    // together. With columns 0..320 the raster has 321 x 241 four-byte cells, 309444 bytes, and
    // (320, 240) is its last cell.
    EXPECT_EQ(&a(17, 31) + 1, &a(17, 32));
    EXPECT_EQ(&a(17, 31) + 241, &a(18, 31));
    EXPECT_EQ(&a(320, 240), &a.v[320 * 241 + 240]);
    EXPECT_EQ(sizeof(Raster), 309444u);
    // Positions are row-major over 320 x 240: PositionIndex(x, y) = y * 320 + x, so (319, 239) is
    // 76799, and kPositionCount is two more than that.
    EXPECT_EQ(PositionIndex(0, 1), 320);
    EXPECT_EQ(PositionIndex(319, 239), 76799);
    EXPECT_EQ(kPositionCount, 76801);
}

class DataInitTest : public ::testing::Test {
protected:
    // Creates the shared engine once, before any test in the suite.
    static void SetUpTestSuite() { test::Engine(); }

    // Marks the far corners of every buffer ClearInspectionState clears.
    static void MarkClearedBuffers() {
        // Ring sums are made at the first position for set 0 and at the last for set 4, so Ready
        // has entries that the clear must drop.
        test::Engine().ringSums_.Ensure(0, 0, 0);
        test::Engine().ringSums_.Ensure(kWorkWidth - 1, kWorkHeight - 1, 4);
        test::Engine().Tables().annulusFirstVisit[76799] = 1;
        test::Engine().Tables().annulusFirstVisit[40000] = 1;
        // Cache flags are marked at index 0 and at index 76800, one past the last pixel position.
        test::Engine().Tables().cacheFlags[0] = 0x1f1f;
        test::Engine().Tables().cacheFlags[76800] = 5;
        // Marks go in the far column, the far row, the far corner and the centre of the 321 x 241
        // rasters.
        test::Engine().Rasters().skipMarks(320, 0) = 6;
        test::Engine().Rasters().skipMarks(0, 240) = 7;
        test::Engine().Rasters().matchMemo(320, 240) = 8;
        test::Engine().Rasters().matchMemo(160, 120) = 9;
    }

    // Fills every buffer ClearInspectionState must leave alone with its own value.
    static void FillKeptBuffers() {
        // Each kept buffer gets its own value, so a clear or a copy between buffers would show.
        // The two-dimensional tables are filled through their first cell as one run of 8 or 5
        // times kPositionCount values.
        std::fill(std::begin(test::Engine().Rasters().gray.v), std::end(test::Engine().Rasters().gray.v), 11);
        std::fill(std::begin(test::Engine().Rasters().smoothed.v), std::end(test::Engine().Rasters().smoothed.v), 12);
        std::fill(std::begin(test::Engine().Rasters().gradientX.v), std::end(test::Engine().Rasters().gradientX.v), 13);
        std::fill(std::begin(test::Engine().Rasters().gradientY.v), std::end(test::Engine().Rasters().gradientY.v), 14);
        std::fill(&test::Engine().Tables().candidates[0][0], &test::Engine().Tables().candidates[0][0] + 8 * kPositionCount, 15);
        std::fill(&test::Engine().Tables().energyCache[0][0], &test::Engine().Tables().energyCache[0][0] + 5 * kPositionCount, 16.5);
        std::fill(&test::Engine().Tables().dotCache[0][0], &test::Engine().Tables().dotCache[0][0] + 5 * kPositionCount, int64_t{17});
        std::fill(std::begin(test::Engine().Tables().topScores), std::end(test::Engine().Tables().topScores), 18);
        std::fill(std::begin(test::Engine().Tables().topCandidates), std::end(test::Engine().Tables().topCandidates), 19);
        std::fill(std::begin(test::Engine().Tables().bestScores), std::end(test::Engine().Tables().bestScores), 20);
        std::fill(std::begin(test::Engine().Tables().bestCandidates), std::end(test::Engine().Tables().bestCandidates), 21);
    }
};

TEST_F(DataInitTest, ClearsCacheFlagsSearchStateAndScanMarksToTheLastCell) {
    MarkClearedBuffers();
    test::Engine().ClearInspectionState();

    auto allZero = [](const auto& buffer) {
        return std::all_of(std::begin(buffer), std::end(buffer), [](auto c) { return c == 0; });
    };
    // ASSERT stops at the first ready entry, so a failure reports one position and set instead of
    // one message per cell.
    for (int p = 0; p < kPositionCount; ++p)
        for (int k = 0; k < kRingSets; ++k) ASSERT_FALSE(test::Engine().Sums().Ready(p, k)) << p << " " << k;
    EXPECT_TRUE(allZero(test::Engine().Tables().annulusFirstVisit));
    EXPECT_TRUE(allZero(test::Engine().Tables().cacheFlags));
    EXPECT_TRUE(AllZero(test::Engine().Rasters().skipMarks));
    EXPECT_TRUE(AllZero(test::Engine().Rasters().matchMemo));
}

TEST_F(DataInitTest, LeavesEveryOtherBufferUnchanged) {
    FillKeptBuffers();
    test::Engine().ClearInspectionState();

    auto all = [](auto first, auto last, auto value) {
        return std::all_of(first, last, [value](auto c) { return c == value; });
    };
    EXPECT_TRUE(all(std::begin(test::Engine().Rasters().gray.v), std::end(test::Engine().Rasters().gray.v), 11));
    EXPECT_TRUE(all(std::begin(test::Engine().Rasters().smoothed.v), std::end(test::Engine().Rasters().smoothed.v), 12));
    EXPECT_TRUE(all(std::begin(test::Engine().Rasters().gradientX.v), std::end(test::Engine().Rasters().gradientX.v), 13));
    EXPECT_TRUE(all(std::begin(test::Engine().Rasters().gradientY.v), std::end(test::Engine().Rasters().gradientY.v), 14));
    EXPECT_TRUE(all(&test::Engine().Tables().candidates[0][0], &test::Engine().Tables().candidates[0][0] + 8 * kPositionCount, 15));
    EXPECT_TRUE(all(&test::Engine().Tables().energyCache[0][0], &test::Engine().Tables().energyCache[0][0] + 5 * kPositionCount, 16.5));
    EXPECT_TRUE(all(&test::Engine().Tables().dotCache[0][0], &test::Engine().Tables().dotCache[0][0] + 5 * kPositionCount, int64_t{17}));
    EXPECT_TRUE(all(std::begin(test::Engine().Tables().topScores), std::end(test::Engine().Tables().topScores), 18));
    EXPECT_TRUE(all(std::begin(test::Engine().Tables().topCandidates), std::end(test::Engine().Tables().topCandidates), 19));
    EXPECT_TRUE(all(std::begin(test::Engine().Tables().bestScores), std::end(test::Engine().Tables().bestScores), 20));
    EXPECT_TRUE(all(std::begin(test::Engine().Tables().bestCandidates), std::end(test::Engine().Tables().bestCandidates), 21));
}

TEST_F(DataInitTest, NewEngineHasNoDecoderAndStartsAtSlotZero) {
    // The shared engine is moved to slot 4 and its buffers are marked before the new engine is
    // made, so these checks show what construction sets.
    test::Engine().currentSlot_ = 4;
    MarkClearedBuffers();
    {
        test::EngineProbe engine;
        EXPECT_EQ(engine.CurrentSlot(), 0);
        EXPECT_EQ(engine.Decoder(), nullptr);
        // kPositionCount - 2 is 76799, the last position, for which MarkClearedBuffers made sums
        // for set 4.
        EXPECT_FALSE(engine.Sums().Ready(kPositionCount - 2, 4));
        EXPECT_EQ(engine.Rasters().matchMemo(320, 240), 0);
    }
}

// ---- Slots -------------------------------------------------------------------------------

void ExpectFreshSlot(const InspectionSlot& slot, int32_t index) {
    SCOPED_TRACE(testing::Message() << "slot " << index);
    // A fresh slot carries its own index as its number, zero or empty in every other record field,
    // and zero in its template, descriptor histograms and template statistics.
    const SlotRecord& r = slot.record;
    EXPECT_EQ(r.number, index);
    const BoundRect unset{};
    EXPECT_TRUE(r.referenceWindow == unset && r.searchArea == unset && r.descriptorArea == unset &&
                r.inspectionFrame == unset);
    for (int32_t field : {r.registrationState, r.grayConversion, r.smoothing, r.gradientThreshold, r.slotKind, r.linkedSlot, r.smoothingDivisor, r.scanLines,
                          r.separabilityPercent, r.verdict, r.squareArrangement, r.sizeClass})
        EXPECT_EQ(field, 0);
    EXPECT_TRUE(std::all_of(r.thresholds.begin(), r.thresholds.end(), [](double c) { return c == 0; }));
    EXPECT_TRUE(std::all_of(r.results.begin(), r.results.end(), [](int32_t c) { return c == 0; }));
    EXPECT_TRUE(r.fileName.empty());
    EXPECT_TRUE(r.expectedText.empty());

    EXPECT_TRUE(std::all_of(slot.descriptorEnergy.begin(), slot.descriptorEnergy.end(), [](double c) { return c == 0; }));
    EXPECT_TRUE(std::all_of(slot.templatePixels.begin(), slot.templatePixels.end(), [](int32_t c) { return c == 0; }));
    // The descriptors array is walked as one flat run of int32 cells.
    const int32_t* hist = &slot.descriptors[0][0][0];
    EXPECT_TRUE(std::all_of(hist, hist + sizeof(slot.descriptors) / sizeof(int32_t),
                            [](int32_t c) { return c == 0; }));
    EXPECT_EQ(slot.templateSum, 0);
    EXPECT_EQ(slot.templateSpread, 0);
    EXPECT_EQ(slot.templatePixelCount, 0);
}

class SlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Setting the count to 2 before ResetSlots gives each test two fresh slots, whatever the
        // shared engine held.
        test::Engine().Slots().count = 2;
        test::Engine().ResetSlots();
    }

    static void Scribble(InspectionSlot& slot) {
        // Scribble changes record fields of each kind, template pixel 76800 and one histogram
        // cell, so a reset that kept the old slot would leave a trace.
        slot.record.registrationState = 3;
        slot.record.sizeClass = 4;
        slot.record.expectedText = "ABC";
        slot.record.thresholds[3] = 0.5;
        slot.templatePixels[76800] = 9;
        slot.descriptors[1][35][50] = 9;
        slot.templatePixelCount = 9;
    }
};

TEST_F(SlotTest, ResetGivesTwoFreshNumberedSlots) {
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_NE(test::Engine().Slots().entries[i], nullptr);
        ExpectFreshSlot(*test::Engine().Slots().entries[i], i);
    }
    // Slots past the count stay unallocated.
    for (int32_t i = 2; i < kMaxSlots; ++i) EXPECT_EQ(test::Engine().Slots().entries[i], nullptr) << "entry " << i;
    // Working() is the second slot, entries[1].
    EXPECT_EQ(test::Engine().Slots().Working(), test::Engine().Slots().entries[1].get());
}

TEST_F(SlotTest, RepeatedResetsReplaceBothSlotsAndKeepTwo) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "reset " << round);
        Scribble(*test::Engine().Slots().entries[0]);
        Scribble(*test::Engine().Slots().entries[1]);
        // The saved reference window is set so that the reset must clear it as well.
        test::Engine().Slots().savedReferenceWindows[1] = BoundRect::FromCorners(10, 10, 329, 249);
        test::Engine().ResetSlots();
        EXPECT_EQ(test::Engine().Slots().count, 2);
        ExpectFreshSlot(*test::Engine().Slots().entries[0], 0);
        ExpectFreshSlot(*test::Engine().Slots().entries[1], 1);
        EXPECT_EQ(test::Engine().Slots().savedReferenceWindows[1], BoundRect{});
        for (int32_t i = 2; i < kMaxSlots; ++i) EXPECT_EQ(test::Engine().Slots().entries[i], nullptr);
    }
}

// Selecting slot 1 before the reset shows that CurrentRecord is pointed at the new entries[1], not
// left on the slot the reset replaced.
TEST_F(SlotTest, CurrentRecordFollowsTheReplacedSlot) {
    ASSERT_TRUE(test::Engine().SelectSlot(1));
    test::Engine().ResetSlots();
    EXPECT_EQ(test::Engine().CurrentRecord(), &test::Engine().Slots().entries[1]->record);
}

TEST_F(SlotTest, SelectingASlotPublishesItsIndexRecordAndSizeClass) {
    test::Engine().Slots().entries[1]->record.sizeClass = 3;
    ASSERT_TRUE(test::Engine().SelectSlot(1));
    EXPECT_EQ(test::Engine().CurrentSlot(), 1);
    EXPECT_EQ(test::Engine().CurrentRecord(), &test::Engine().Slots().entries[1]->record);
    EXPECT_EQ(test::Engine().CurrentSizeClass(), 3);
}

TEST_F(SlotTest, SelectingASlotNotInUseChangesNothing) {
    test::Engine().Slots().entries[0]->record.sizeClass = 2;
    ASSERT_TRUE(test::Engine().SelectSlot(0));
    // Index 2 is past the two slots in use; -1, 5 and 6 are refused as well. Each refusal keeps
    // slot 0's index, record and size class.
    for (int32_t index : {2, -1, 5, 6}) {
        SCOPED_TRACE(testing::Message() << "index " << index);
        EXPECT_FALSE(test::Engine().SelectSlot(index));
        EXPECT_EQ(test::Engine().CurrentSlot(), 0);
        EXPECT_EQ(test::Engine().CurrentRecord(), &test::Engine().Slots().entries[0]->record);
        EXPECT_EQ(test::Engine().CurrentSizeClass(), 2);
    }
}

}  // namespace
}  // namespace kensa
