// The barcode read given records with values at the ends of the 32-bit range: a linked slot
// found at the extreme coordinates, a reference window of absurd size. What has a 32-bit
// result is read as usual; what has none is refused with Error and no judgement.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "BarcodeSlotFixture.h"
#include <kensa/Errors.h>
#include "engine/InspectionEngine.h"

namespace kensa {
namespace {

constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
constexpr int32_t kHalfTurn = 314159;  // π in 1/100000 radian
constexpr int kJudeNg = 2;
constexpr int32_t kUntouchedJude = 9;

const BoundRect kWindow = BoundRect::FromCorners(100, 100, 419, 339);
// W 281, H 41: its centre lies at (260, 270) of the picture.
const BoundRect kRegion = BoundRect::FromCorners(20, 150, 300, 190);

SlotRecord& Record(int slot) { return test::BarcodeSlotFixture::engine_->Slots().entries[slot]->record; }

struct ExtremeCase {
    const char* name;
    int32_t rotation;   // results[6] of the linked slot
    int32_t foundX;     // results[16]
    int32_t foundY;     // results[17]
    BoundRect window;  // engine_->Slots().savedReferenceWindows of the barcode slot
    // The window and the region corners (results[8..15]) when the read has a 32-bit result.
    std::optional<BoundRect> movedWindow;
    std::array<int32_t, 8> corners;
};
void PrintTo(const ExtremeCase& c, std::ostream* os) { *os << c.name; }

class ExtremeLink : public test::BarcodeSlotFixture,
                    public ::testing::WithParamInterface<ExtremeCase> {
protected:
    void SetUp() override {
        BarcodeSlotFixture::SetUp();
        engine_->Picture().source.SetSize(640, 480, kWhite);
        engine_->Picture().sourceWidth = 640;
        engine_->Picture().sourceHeight = 480;
    }
};

// The slot is linked to itself, so the predicted centre is where it was last found.
TEST_P(ExtremeLink, ReadsOrRefusesWithoutOverflow) {
    const ExtremeCase& c = GetParam();
    SlotRecord& r = RegisterBarcode(1, kWindow, kRegion, "KENSA");
    engine_->Slots().savedReferenceWindows[1] = c.window;
    r.linkedSlot = 1;
    r.results[6] = c.rotation;
    r.results[16] = c.foundX;
    r.results[17] = c.foundY;
    r.verdict = kUntouchedJude;
    if (!c.movedWindow) {
        EXPECT_THROW(engine_->ReadBarcode(1), Error);
        EXPECT_EQ(r.verdict, kUntouchedJude);
        return;
    }
    EXPECT_EQ(engine_->ReadBarcode(1), kJudeNg);
    EXPECT_EQ(r.referenceWindow, *c.movedWindow);
    EXPECT_EQ(r.results[16], c.foundX == kLowest ? kLowest + 1 : c.foundX) << "Trunc(x + 0.5)";
    const std::array<int32_t, 8> corners{r.results[8],  r.results[9],  r.results[10], r.results[11],
                                         r.results[12], r.results[13], r.results[14], r.results[15]};
    EXPECT_EQ(corners, c.corners);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ExtremeLink,
    ::testing::Values(
        // Far off the left and top edges: window and region stop at the picture's corner.
        ExtremeCase{"FoundAtTheLowestValues",
                    0,
                    kLowest,
                    kLowest,
                    kWindow,
                    BoundRect::FromCorners(0, 0, 319, 239),
                    {3, 3, 283, 3, 283, 43, 3, 43}},
        // Far off the right and bottom edges: region x1 = 637 - 281 - 3, y1 = 477 - 41 - 3.
        ExtremeCase{"FoundAtTheHighestValues",
                    0,
                    kHighest,
                    kHighest,
                    kWindow,
                    BoundRect::FromCorners(320, 240, 639, 479),
                    {33, 193, 317, 193, 317, 237, 33, 237}},
        // Turned half way about a centre near -2^31, the corners land near -2^32.
        ExtremeCase{"CornersBeyondTheRange", kHalfTurn, kLowest, 0, kWindow, std::nullopt, {}},
        // A window wider than any picture puts the region far outside it.
        ExtremeCase{"WindowOfTheHighestWidth",
                    0,
                    300,
                    240,
                    BoundRect{100, 100, 419, 339, kHighest, 240},
                    std::nullopt,
                    {}}),
    [](const auto& info) { return info.param.name; });

// Linked to slot 0 registered near -2^31 and found near 2^31, the offset between the two slots
// is about 2^31 and the predicted centre about 2^32.
TEST_F(ExtremeLink, PredictedCentreBeyondTheRangeIsRefused) {
    SlotRecord& r = RegisterBarcode(1, kWindow, kRegion, "KENSA");
    r.linkedSlot = 5;  // no such slot: linked to slot 0
    r.verdict = kUntouchedJude;
    engine_->Slots().savedReferenceWindows[0] = BoundRect{kLowest, 0, kLowest + 319, 239, 320, 240};
    Record(0).results[16] = kHighest;
    EXPECT_THROW(engine_->ReadBarcode(1), Error);
    EXPECT_EQ(r.verdict, kUntouchedJude);
}

// At its registered place a window near 2^31 gives a centre (referenceWindow.X1 + W div 2) past it.
TEST_F(ExtremeLink, FixedCentreBeyondTheRangeIsRefused) {
    SlotRecord& r = RegisterBarcode(1, kWindow, BoundRect::FromCorners(10, 100, 309, 140), "A");
    engine_->Slots().savedReferenceWindows[1] = BoundRect{kHighest - 100, 0, kHighest, 239, 320, 240};
    r.verdict = kUntouchedJude;
    EXPECT_THROW(engine_->ReadBarcode(1), Error);
    EXPECT_EQ(r.verdict, kUntouchedJude);
}

}  // namespace
}  // namespace kensa
