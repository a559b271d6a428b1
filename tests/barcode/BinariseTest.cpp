// Otsu threshold, region binarisation and painting a raster region into the picture.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Code39TestEncoder.h"
#include <kensa/Errors.h>
#include "BarcodeSlotFixture.h"
#include "engine/InspectionEngine.h"

namespace kensa {
namespace {

// Length of every histogram built here, and the level count passed to OtsuThreshold, so the
// threshold and the separability are computed over bins 0..255.
constexpr int kLevels = 256;

// Builds a 256-bin histogram from (level, count) pairs. Unlisted levels stay zero and a repeated
// level keeps its last count. Levels index the array directly, so they must lie in 0..255.
std::array<int32_t, kLevels> Histogram(std::initializer_list<std::pair<int, int32_t>> counts) {
    std::array<int32_t, kLevels> h{};
    for (const auto& [level, count] : counts) h[level] = count;
    return h;
}

// One Otsu case: `name` names and prints the instance, `t` is the expected threshold and `sep` the
// expected separability, compared exactly.
struct ThresholdCase {
    const char* name;
    std::array<int32_t, kLevels> hist;
    int32_t t;
    double sep;
};
// Makes gtest print only the case name instead of the 256 counts.
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class OtsuThreshold : public ::testing::TestWithParam<ThresholdCase> {};

// `sep` starts at -1, so each case, the empty histogram included, shows that OtsuThreshold writes
// it.
TEST_P(OtsuThreshold, SplitsAndMeasuresSeparability) {
    double sep = -1;
    EXPECT_EQ(InspectionEngine::OtsuThreshold(GetParam().hist.data(), kLevels, sep), GetParam().t);
    EXPECT_EQ(sep, GetParam().sep);
}

// The empty histogram yields threshold 0, while a single filled level yields 1, so the two
// degenerate inputs are told apart.
INSTANTIATE_TEST_SUITE_P(
    Histograms, OtsuThreshold,
    ::testing::Values(
        // Every split explains nothing: the first candidate wins the tie.
        ThresholdCase{"UniformLevel", Histogram({{77, 500}}), 1, 0.0},
        // No candidate separates 254 from 255.
        ThresholdCase{"Levels254And255", Histogram({{254, 30}, {255, 70}}), 1, 0.0},
        // Candidates 101..200 split the two levels equally well: the lowest is taken, and the
        // split explains the whole variance.
        ThresholdCase{"TwoLevels", Histogram({{100, 40}, {200, 40}}), 101, 1.0},
        ThresholdCase{"Empty", Histogram({}), 0, 0.0}),
    [](const auto& info) { return info.param.name; });

// Two clusters 20..22 and 180..182. The threshold 23 is the first level above the lower cluster,
// as in TwoLevels. The spread inside each cluster keeps the separability just below 1.
TEST(OtsuThreshold, PicksTheSplitBetweenTwoClusters) {
    double sep = 0;
    const auto h = Histogram({{20, 10}, {21, 10}, {22, 10}, {180, 10}, {181, 10}, {182, 10}});
    EXPECT_EQ(InspectionEngine::OtsuThreshold(h.data(), kLevels, sep), 23);
    EXPECT_GT(sep, 0.99);
    EXPECT_LT(sep, 1.0);
}

// This suite builds its own engine and no slots, so the raster calls run without any registered
// barcode slot.
class Binarise : public ::testing::Test {
protected:
    static void SetUpTestSuite() { engine_ = new test::BarcodeEngine; }
    static void TearDownTestSuite() { delete engine_; }

    // Region (10, 10)-(29, 29) of engine_->Rasters().smoothed: left half `left`, right half `right`.
    static void FillRegion(int32_t left, int32_t right) {
        // Cells outside the region hold 9, so they differ from both halves.
        test::FillRaster(engine_->Rasters().smoothed, 9);
        for (int x = 10; x <= 29; ++x)
            for (int y = 10; y <= 29; ++y) engine_->Rasters().smoothed(x, y) = x < 20 ? left : right;
    }
    // Fills the destination with -7 so that unwritten cells can be seen. It binarises region (10,
    // 10)-(29, 29) with `kpi`, then returns row 15 at column `x`. Column 12 lies in the left half
    // and 25 in the right half.
    static int32_t Binarised(int32_t kpi, int x) {
        test::FillRaster(engine_->Rasters().gradientX, -7);
        engine_->Binarise({10, 10}, {29, 29}, kpi, &engine_->Rasters().smoothed, &engine_->Rasters().gradientX);
        return engine_->Rasters().gradientX(x, 15);
    }
    static test::BarcodeEngine* engine_;
};
test::BarcodeEngine* Binarise::engine_ = nullptr;

TEST_F(Binarise, UniformRegions) {
    FillRegion(7, 7);
    EXPECT_EQ(Binarised(0, 12), 255);  // threshold 1 div 2 = 0
    FillRegion(0, 0);
    EXPECT_EQ(Binarised(0, 12), 0);
    EXPECT_EQ(engine_->Rasters().gradientX(9, 15), -7) << "cells outside the region stay as they were";
}

// With separability 1.0 (100 %), kpi 99 keeps the Otsu split: 100 goes to 0 and 200 to 255. Kpi
// 100 switches to the halved threshold, under which 100 also becomes 255.
TEST_F(Binarise, SeparabilityAtThePercentUsesTheHalvedThreshold) {
    FillRegion(100, 200);  // t = 101, separability exactly 1.0
    EXPECT_EQ(Binarised(99, 12), 0);
    EXPECT_EQ(Binarised(99, 25), 255);
    EXPECT_EQ(Binarised(100, 12), 255) << "threshold Trunc(100 / 2 + 0.5) = 50";
}

// Values -40 and 900 still split dark and light, so the out-of-range values take part in the
// threshold.
TEST_F(Binarise, LevelsOutsideTheHistogramAreCountedAtItsEnds) {
    FillRegion(-40, 900);
    EXPECT_EQ(Binarised(50, 12), 0);
    EXPECT_EQ(Binarised(50, 25), 255);
}

// The three calls give an empty region (x1 20 > x2 19), a negative corner, and a region past the
// raster's columns.
TEST_F(Binarise, RefusesEmptyAndOutsideRegions) {
    EXPECT_THROW(engine_->Binarise({20, 10}, {19, 29}, 0, &engine_->Rasters().smoothed, &engine_->Rasters().gradientX), Error);
    EXPECT_THROW(engine_->Binarise({-1, 10}, {19, 29}, 0, &engine_->Rasters().smoothed, &engine_->Rasters().gradientX), Error);
    EXPECT_THROW(engine_->Binarise({300, 10}, {321, 29}, 0, &engine_->Rasters().smoothed, &engine_->Rasters().gradientX), Error);
}

// The window's corner (30, 20) shifts every raster cell: (x, y) is painted at (x + 30, y + 20). So
// (5, 3) lands at (35, 23), and cell (0, 0) holding 300 paints its low byte 44.
TEST_F(Binarise, ImageSetPaintsGrayShiftedByTheWindow) {
    engine_->Slots().count = 2;
    engine_->ResetSlots();
    ASSERT_EQ(engine_->ReadBarcode(1), 0);  // no decoder: selects nothing
    SlotRecord& r = engine_->Slots().entries[1]->record;
    r.referenceWindow = BoundRect::FromCorners(30, 20, 349, 259);
    // PaintRegion takes the shift from the current record; with none set, it throws at the end of
    // the test.
    engine_->currentRecord_ = &r;
    engine_->Picture().source.SetSize(340, 250, kBlack);
    engine_->Rasters().gradientY(0, 0) = 300;  // only the low 8 bits are painted
    engine_->Rasters().gradientY(5, 3) = 17;
    engine_->Rasters().gradientY(310, 229) = 99;  // lands at (340, 249): outside the picture
    engine_->PaintRegion({-3, -3}, {320, 240}, &engine_->Rasters().gradientY);
    EXPECT_EQ(engine_->Picture().source.Pixel(30, 20), (Rgb{44, 44, 44}));
    EXPECT_EQ(engine_->Picture().source.Pixel(35, 23), (Rgb{17, 17, 17}));
    EXPECT_EQ(engine_->Picture().source.Pixel(29, 20), kBlack) << "left of the window is untouched";
    engine_->currentRecord_ = nullptr;
    EXPECT_THROW(engine_->PaintRegion({0, 0}, {1, 1}, &engine_->Rasters().gradientY), Error);
}

}  // namespace
}  // namespace kensa
