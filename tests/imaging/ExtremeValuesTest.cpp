// Geometry on values at the ends of the 32-bit range, as records and callers may hold them:
// the checked rounding, the linked placement and the candidate rectangles. Results that have a
// 32-bit value are the plain ones; the others are refused with Error.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <kensa/Errors.h>
#include "support/CheckedRange.h"
#include "engine/search/LinkGeometry.h"
#include "engine/search/SearchGeometry.h"

namespace kensa {
namespace {

constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();

// ---- Checked rounding ----------------------------------------------------------------------

// Trunc(x + 0.5) in 64 bits, for comparison.
int64_t ReferenceRound(long double x) { return static_cast<int64_t>(std::trunc(x + 0.5L)); }

// RoundsInto must agree with the 64-bit reference for each range, including the empty range 1..0,
// where nothing fits, and the full 32-bit range. The values sit on both sides of each rounding
// step at the range ends: 317.49 rounds to 317, inside 1..317, while 317.5 rounds to 318, outside.
TEST(CheckedRounding, RoundsIntoMatchesTruncationTowardZero) {
    struct Range {
        int32_t lo;
        int32_t hi;
    };
    for (const Range r :
         {Range{1, 317}, Range{-5, -1}, Range{0, 0}, Range{1, 0}, Range{kLowest, kHighest}}) {
        for (const long double x :
             {-6.5L, -6.4L, -5.6L, -5.4L, -1.5L, -1.4L, -0.5L, -0.4L, 0.49L, 0.5L, 316.4L, 316.5L,
              317.49L, 317.5L, -2147483649.5L, -2147483649.4L, 2147483647.4L, 2147483647.5L}) {
            const int64_t t = ReferenceRound(x);
            EXPECT_EQ(RoundsInto(x, r.lo, r.hi), t >= r.lo && t <= r.hi)
                << "x " << static_cast<double>(x) << " in " << r.lo << ".." << r.hi;
        }
    }
    // NaN rounds into no range.
    EXPECT_FALSE(RoundsIntoInt32(std::numeric_limits<long double>::quiet_NaN()));
}

TEST(CheckedRounding, GivesTheThirtyTwoBitResultOrRefuses) {
    struct Case {
        long double x;
        std::optional<int32_t> result;
    };
    // At the low end Trunc(x + 0.5) moves toward zero. -2147483648.0 becomes -2147483647.5 and
    // then kLowest + 1, and -2147483649.4 becomes kLowest. -2147483649.5 gives -2147483649, one
    // below the range, so it is refused.
    for (const Case& c : {Case{2147483647.4L, kHighest}, Case{2147483647.5L, std::nullopt},
                          Case{-2147483648.0L, kLowest + 1}, Case{-2147483649.4L, kLowest},
                          Case{-2147483649.5L, std::nullopt}, Case{-0.7L, 0}, Case{-1.7L, -1},
                          Case{std::numeric_limits<long double>::infinity(), std::nullopt}}) {
        if (c.result)
            EXPECT_EQ(RoundHalfUpChecked(c.x, "x"), *c.result) << static_cast<double>(c.x);
        else
            EXPECT_THROW(RoundHalfUpChecked(c.x, "x"), Error) << static_cast<double>(c.x);
    }
    // FitInt32 narrows a 64-bit value unchanged, or throws Error when the value does not fit.
    EXPECT_EQ(FitInt32(int64_t{kLowest}, "v"), kLowest);
    EXPECT_THROW(FitInt32(int64_t{kHighest} + 1, "v"), Error);
}

// ---- Linked placement ----------------------------------------------------------------------

TEST(LinkedPlacement, FrameCentresAreSummedInSixtyFourBits) {
    // Both corners and half the frame's extent are summed, about two and a half times a 32-bit
    // limit, which only a 64-bit sum holds.
    const BoundRect window{kHighest, kLowest, 0, 0, 320, 240};
    const BoundRect frame{kHighest, kLowest, 0, 0, kHighest, kLowest};
    EXPECT_EQ(FrameCentreInPicture(window, frame), (WidePoint{2 * int64_t{kHighest} + kHighest / 2,
                                                              2 * int64_t{kLowest} + kLowest / 2}));
}

struct PredictionCase {
    const char* name;
    WidePoint offset;  // own centre less the linked centre
    int32_t rotation;  // results[6]
    int32_t foundX;    // results[16]
    std::optional<int32_t> x;
};
void PrintTo(const PredictionCase& c, std::ostream* os) { *os << c.name; }

class Prediction : public ::testing::TestWithParam<PredictionCase> {};

// The linked record's found centre is (results[16], results[17]). Unturned, the prediction is that
// centre plus the offset, rounded half up, so a negative sum ends one nearer zero: kLowest + 0
// gives kLowest + 1, kLowest - 1 gives kLowest, and kLowest - 2 is refused.
TEST_P(Prediction, IsTheTurnedOffsetFromTheFoundCentre) {
    const PredictionCase& c = GetParam();
    SlotRecord linked;
    linked.results[6] = c.rotation;
    linked.results[16] = c.foundX;
    linked.results[17] = 230;
    // With the linked centre at kLowest, own - linked stays equal to the offset, while own itself
    // lies outside 32 bits for the large offsets.
    const WidePoint linkedCentre{kLowest, 7};
    const WidePoint own{linkedCentre.X + c.offset.X, linkedCentre.Y + c.offset.Y};
    if (!c.x) {
        EXPECT_THROW(PredictedCentre(linked, linkedCentre, own, LinkTurnOf(linked)), Error);
        return;
    }
    const Point p = PredictedCentre(linked, linkedCentre, own, LinkTurnOf(linked));
    EXPECT_EQ(p.X, *c.x);
    // Y is checked only when unturned, where it is 230 plus the offset.
    if (c.rotation == 0) {
        EXPECT_EQ(p.Y, 230 + c.offset.Y);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Centres, Prediction,
    ::testing::Values(
        PredictionCase{"Plain", {90, 90}, 0, 200, 290},
        PredictionCase{"FoundAtTheLowestValue", {0, 0}, 0, kLowest, kLowest + 1},
        PredictionCase{"JustAboveTheLowestResult", {-1, 0}, 0, kLowest, kLowest},
        PredictionCase{"BelowTheLowestResult", {-2, 0}, 0, kLowest, std::nullopt},
        PredictionCase{"AboveTheHighestResult", {1, 0}, 0, kHighest, std::nullopt},
        // An offset of more than 2^31, as two slots registered 2^31 apart give.
        PredictionCase{
            "OffsetBeyondThirtyTwoBits", {int64_t{1} << 32, 0}, 0, kLowest, std::nullopt},
        PredictionCase{"OffsetBackIntoRange", {int64_t{1} << 31, 0}, 0, kLowest, 0},
        // Turned half way, a centre near -2^31 with an offset of 2^31 lands near -2^32.
        PredictionCase{"TurnedOutOfRange", {int64_t{1} << 31, 0}, 314159, kLowest, std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct WindowCase {
    const char* name;
    int32_t centre;
    int32_t extent;
    std::optional<std::array<int32_t, 2>> span;  // first and last column
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowPlacement : public ::testing::TestWithParam<WindowCase> {};

// CentreWindowOn sets X1 to the centre less half the width, then shifts the window to stay inside
// the 640-column picture. For example, 600 - 160 = 440 would end at 759, so the window moves to
// 320..639. Y follows the same rule: 120 - 120 = 0, up to 239.
TEST_P(WindowPlacement, KeepsTheWindowInsideThePictureWherePossible) {
    const WindowCase& c = GetParam();
    const BoundRect before{11, 22, 33, 44, c.extent, 240};
    BoundRect window = before;
    if (!c.span) {
        EXPECT_THROW(CentreWindowOn(window, {c.centre, 120}, 640, 480), Error);
        // A refused placement leaves every field of the window as it was.
        EXPECT_EQ(window, before);
        return;
    }
    CentreWindowOn(window, {c.centre, 120}, 640, 480);
    EXPECT_EQ((std::array<int32_t, 2>{window.X1, window.X2}), *c.span);
    EXPECT_EQ(window.W, c.extent);
    EXPECT_EQ(window.Y1, 0);
    EXPECT_EQ(window.Y2, 239);
}

// A window wider than the picture is kept against the right edge, so X1 becomes 640 - kHighest.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowPlacement,
    ::testing::Values(WindowCase{"Centred", 300, 320, std::array{140, 459}},
                      WindowCase{"AtTheRightEdge", 600, 320, std::array{320, 639}},
                      WindowCase{"AtTheLowestCentre", kLowest, 320, std::array{0, 319}},
                      WindowCase{"AtTheHighestCentre", kHighest, 320, std::array{320, 639}},
                      WindowCase{"OfTheHighestWidth", 300, kHighest,
                                 std::array{640 - kHighest, 639}},
                      WindowCase{"OfTheLowestWidthFarRight", kHighest, kLowest, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// ---- Candidate rectangles -------------------------------------------------------------------

TEST(CandidateRectangles, FramesOfExtremeSizeAreWorkedOutInSixtyFourBits) {
    const Point centre{160, 120};
    // X1 is 160 - (W - 1) / 2 in 64 bits, with W - 1 = -2147483649 halved toward zero to
    // -1073741824, and X2 is X1 + W - 1. The height of kHighest gives Y1 = 120 - 1073741823 the
    // same way.
    EXPECT_EQ(VerificationRect(centre, kLowest, kHighest),
              (BoundRect{160 + 1073741824, 120 - 1073741823, 160 + 1073741824 + kLowest - 1 + 0,
                          120 - 1073741823 + kHighest - 1, kLowest, kHighest}));
    const auto corners = OutlineCorners(centre, kHighest, kLowest, 0.0);
    // Unturned, each corner is Trunc(c + 0.5): c itself, or c + 1 for a negative c.
    const int32_t x1 = 160 - 1073741823 + 1, x2 = 160 - 1073741823 + kHighest - 1;
    // y2 is 120 + 1073741824 + kLowest - 1 = -1073741705, and since it is negative, rounding adds
    // one.
    const int32_t y1 = 120 + 1073741824, y2 = -1073741705 + 1;
    EXPECT_EQ(corners, (std::array<Point, 4>{Point{x1, y1}, Point{x2, y1}, Point{x2, y2},
                                              Point{x1, y2}}));
}

}  // namespace
}  // namespace kensa
