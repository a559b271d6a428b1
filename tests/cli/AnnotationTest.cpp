// The drawing of an annotated picture, in process.
#include <gtest/gtest.h>

#include "cli/Annotation.h"
#include "cli/ResultAnnotation.h"
#include "station/InspectionStation.h"

namespace kensa::test {
namespace {

using cli::Annotation;

// 320 x 240 is the size of the window, and every drawn picture must come back at that size.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
const QColor kRed(255, 0, 0);

// The four corners, clockwise from the top left, of a rectangle from x 100 to 200 between rows top
// and bottom; the test checks each corner pixel for the outline's colour.
std::vector<Point> Box(int top, int bottom) { return {{100, top}, {200, top}, {200, bottom}, {100, bottom}}; }

// The picture drawn on is all white, so a black corner pixel can only come from the banner's black
// strip: (0, 0) tells whether it lies along the top, (0, kHeight - 1) along the bottom.
bool StripAtTop(const QImage& image) { return image.pixel(0, 0) == qRgb(0, 0, 0); }
bool StripAtBottom(const QImage& image) { return image.pixel(0, kHeight - 1) == qRgb(0, 0, 0); }

struct Placement {
    std::vector<Point> outline;
    bool atTop;
};

TEST(Annotation, BannerStripGoesWhereTheOutlineLeavesItRoom) {
    // With no outline, or one clear of both edges, the strip stays at the top; it moves to the
    // bottom only when the outline reaches into the top strip alone.
    const Placement cases[] = {{{}, true},
                               {Box(100, 150), true},
                               {Box(5, 60), false},    // in the top strip only
                               {Box(5, 235), true}};  // in both: the top, as the window has it
    const Bitmap24 white(kWidth, kHeight, kWhite);
    for (const Placement& c : cases) {
        const QImage image = cli::DrawAnnotation(white, Annotation{c.outline, "NG", kRed});
        ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
        EXPECT_EQ(StripAtTop(image), c.atTop) << c.outline.size();
        // Exactly one edge carries the strip, so the bottom corner is black just when the top one
        // is not.
        EXPECT_EQ(StripAtBottom(image), !c.atTop) << c.outline.size();
        for (const Point corner : c.outline) EXPECT_EQ(image.pixelColor(corner.X, corner.Y), kRed);
    }
}

// The banner's text is drawn in its colour (green over black, wherever it is smoothed): the
// fonts were found.
TEST(Annotation, BannerTextIsDrawnInItsColour) {
    const QColor lime(0, 255, 0);
    const QImage image = cli::DrawAnnotation(Bitmap24(kWidth, kHeight, kWhite),
                                             Annotation{{}, "OK  判定値: 100", lime});
    int textPixels = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            textPixels += qGreen(image.pixel(x, y)) > 2 * (qRed(image.pixel(x, y)) + 32);
    EXPECT_GT(textPixels, 100);  // a dozen characters, smoothed at their edges
    EXPECT_EQ(image.pixelColor(kWidth / 2, kHeight - 1), QColor(Qt::white)) << "the window shows below";
}

TEST(ResultAnnotation, ShowsTheVerdictAsTheBannerDoes) {
    SlotRecord record{};
    const int32_t corners[] = {10, 20, 90, 22, 88, 60, 8, 58};
    // results[8] to results[15] hold the four corners as x, y pairs, which come back as the
    // outline in that order.
    std::copy(std::begin(corners), std::end(corners), record.results.begin() + 8);
    record.results[7] = 85123;  // judgement 85
    record.results[2] = 60000;
    record.results[5] = 55000;  // quality 43
    record.results[6] = 5236;   // tilt -3.0
    const auto ok = cli::InspectionAnnotation(MakeInspectionReport(record, kFound, 1000, 1453));
    EXPECT_EQ(ok.banner, "OK   判定値: 85   検索品質値: 43   傾き(度): -3.0   タクト(秒): 0.45");
    EXPECT_EQ(ok.bannerColour, QColor(0, 255, 0));
    EXPECT_EQ(ok.outline, (std::vector<Point>{{10, 20}, {90, 22}, {88, 60}, {8, 58}}));
    // With kNotFound the same record gives the bare verdict and no outline, though its results
    // still hold corners.
    const auto ng = cli::InspectionAnnotation(MakeInspectionReport(record, kNotFound, 0, 0));
    EXPECT_EQ(ng.banner, "NG");
    EXPECT_TRUE(ng.outline.empty());
    EXPECT_EQ(cli::InspectionAnnotation(MakeInspectionReport(record, kNoSlot, 0, 0)).banner, "判定なし");
}

TEST(ResultAnnotation, BarcodeShowsTheRegionAndTheTextRead) {
    const auto read = cli::BarcodeAnnotation(Rect{4, 78, 317, 130}, "*AB12*", false);
    EXPECT_EQ(read.banner, "NG  *AB12*");
    EXPECT_EQ(read.bannerColour, QColor(255, 0, 0));
    // The Rect is read as left, top, right, bottom, and its corners come out clockwise from (4,
    // 78).
    EXPECT_EQ(read.outline, (std::vector<Point>{{4, 78}, {317, 78}, {317, 130}, {4, 130}}));
    EXPECT_EQ(cli::BarcodeAnnotation({}, "*AB12*", true).banner, "OK  *AB12*");
}

}  // namespace
}  // namespace kensa::test
