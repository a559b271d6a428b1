// The engine's barcode read of a barcode slot, at its registered place and following a linked
// slot, on pictures drawn with the test encoder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BarcodeSlotFixture.h"
#include "Code39TestEncoder.h"
#include "barcode/BarCodeDecode39U.h"
#include "bitmap/Errors.h"
#include "imaging/ImageProcess.h"

namespace kensa {
namespace {

using test::SymbolSamples;

constexpr int kJudeOk = 1;
constexpr int kJudeNg = 2;

TImageData& Record(int slot) { return PrcData[slot]->rcdIdat; }

class BarcodeRead : public test::BarcodeSlotFixture {
protected:
    void SetUp() override {
        BarcodeSlotFixture::SetUp();
        UsePicture(320, 240);
    }

    static void UsePicture(int width, int height) {
        bmpSource.SetSize(width, height, kWhite);
        SrcWidth = width;
        SrcHeight = height;
    }

    // Draws "*text*" (narrow 2, wide 5) in picture rows y1..y2 from column x0.
    static void DrawSymbol(const std::string& text, int x0, int y1, int y2, int narrow = 2,
                           int wide = 5) {
        test::PaintPicture(bmpSource, SymbolSamples("*" + text + "*", narrow, wide, 0), x0, y1, y2);
    }
};

const TBoundRect kWholeWindow = TBoundRect::FromCorners(0, 0, 319, 239);
const TBoundRect kRegion = TBoundRect::FromCorners(10, 100, 309, 140);

TEST(BarcodeRegistration, CreatesTheDecoderOnce) {
    PrcDataCount = 2;
    ResetSlots();
    TImageProcess engine;
    EXPECT_EQ(engine.BarCodeDecode(1), 0) << "no decoder before a barcode slot is registered";
    EXPECT_EQ(Record(1).Jude, 0);

    TImageData& r = Record(1);
    r.Process = kProcessBarcode;
    r.rctSize = TBoundRect::FromCorners(5, 6, 324, 245);
    engine.TemplateCreate(1);
    const TDeCode39* first = engine.DeCode39();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RefRects[1], r.rctSize);
    engine.TemplateCreate(1);
    EXPECT_EQ(engine.DeCode39(), first);
}

TEST_F(BarcodeRead, ConfirmedReadPacksTheExpectedText) {
    TImageData& r = RegisterBarcode(1, kWholeWindow, kRegion, "AB12345");
    DrawSymbol("AB12345", 20, 90, 150);
    EXPECT_EQ(engine_->BarCodeDecode(1), kJudeOk);
    EXPECT_EQ(r.Jude, kJudeOk);
    EXPECT_EQ(r.intDt[7], 7);
    EXPECT_EQ(r.intDt[2], 842089025);
    EXPECT_EQ(r.intDt[3], 3486771);
    EXPECT_EQ(r.intDt[4], 0);
    EXPECT_EQ(r.intDt[5], 0);
    EXPECT_EQ(CurNum, 1);
}

TEST_F(BarcodeRead, OtherTextIsNotConfirmed) {
    TImageData& r = RegisterBarcode(1, kWholeWindow, kRegion, "AB12346");
    DrawSymbol("AB12345", 20, 90, 150);
    EXPECT_EQ(engine_->BarCodeDecode(1), kJudeNg);
    EXPECT_EQ(r.Jude, kJudeNg);
    EXPECT_EQ(r.intDt[7], 0);
    EXPECT_EQ(r.intDt[2], 0);
}

TEST_F(BarcodeRead, InvalidSlotChangesNothing) {
    RegisterBarcode(1, kWholeWindow, kRegion, "A");
    CurNum = 1;
    EXPECT_EQ(engine_->BarCodeDecode(PrcDataCount), 0);
    EXPECT_EQ(engine_->BarCodeDecode(-1), 0);
    EXPECT_EQ(CurNum, 1);
    EXPECT_EQ(Record(1).Jude, 0);
}

TEST_F(BarcodeRead, FixedReadRecordsTheWindowAndRegion) {
    UsePicture(400, 300);
    const TBoundRect window = TBoundRect::FromCorners(40, 30, 359, 269);
    TImageData& r = RegisterBarcode(1, window, kRegion, "Q");
    r.intDt[6] = 777;
    DrawSymbol("Q", window.X1 + 20, window.Y1 + 90, window.Y1 + 150);
    EXPECT_EQ(engine_->BarCodeDecode(1), kJudeOk);
    EXPECT_EQ(r.rctSize, window);
    EXPECT_EQ(r.intDt[0], 40 * 65536 + 30);
    EXPECT_EQ(r.intDt[1], 359 * 65536 + 269);
    EXPECT_EQ(r.intDt[6], 0);
    const std::vector<int32_t> corners(r.intDt.begin() + 8, r.intDt.begin() + 16);
    EXPECT_EQ(corners, (std::vector<int32_t>{10, 100, 309, 100, 309, 140, 10, 140}));
    EXPECT_EQ(r.intDt[16], 40 + 300 / 2) << "the region's own X1 is not added";
    EXPECT_EQ(r.intDt[17], 30 + 41 / 2);
}

// Three bands, one per scan line (rows 105, 115, 125 of the region 100..130).
TEST_F(BarcodeRead, LineTextsConfirmWhatTheVoteCannot) {
    const TBoundRect region = TBoundRect::FromCorners(10, 100, 309, 130);
    const char* lines[] = {"AX", "YB", "ZZ"};
    for (int k = 0; k < 3; ++k) DrawSymbol(lines[k], 20, 100 + 10 * k, 109 + 10 * k);
    struct Case {
        std::string expected;
        int jude;
    };
    for (const Case& c : {Case{"AB", kJudeOk}, Case{"AC", kJudeNg}, Case{"", kJudeOk}}) {
        RegisterBarcode(1, kWholeWindow, region, c.expected);
        EXPECT_EQ(engine_->BarCodeDecode(1), c.jude) << "expected \"" << c.expected << "\"";
    }
    EXPECT_EQ(LineText[0], "*AX*");
    EXPECT_EQ(LineText[1], "*YB*");
}

TEST_F(BarcodeRead, OneScanLineIsConfirmedByItsLineText) {
    TImageData& r = RegisterBarcode(1, kWholeWindow, kRegion, "AB12345");
    r.Tray = 1;
    DrawSymbol("AB12345", 20, 90, 150);
    EXPECT_EQ(engine_->BarCodeDecode(1), kJudeOk);
    EXPECT_EQ(engine_->DeCode39()->Retry(), 1);
    EXPECT_EQ(LineText[0], "*AB12345*");
}

TEST_F(BarcodeRead, EmptyExpectedTextIsAlwaysConfirmed) {
    TImageData& r = RegisterBarcode(1, kWholeWindow, kRegion, "");
    EXPECT_EQ(engine_->BarCodeDecode(1), kJudeOk);
    EXPECT_EQ(r.intDt[7], 0);
    EXPECT_EQ(r.intDt[2], 0);
}

// A textured region: smoothing passes change it, so the passes can be told apart.
void DrawTexture() {
    for (int y = 100; y <= 140; ++y)
        for (int x = 10; x <= 309; ++x) {
            const auto v = static_cast<uint8_t>((x * 37 + y * 91 + (x * y) % 13) & 0xFF);
            bmpSource.SetPixel(x, y, TTriple{v, v, v});
        }
}

TEST_F(BarcodeRead, SmoothingPassesFollowSoft) {
    DrawTexture();
    TImageData& r = RegisterBarcode(1, kWholeWindow, kRegion, "A");
    auto smoothedWith = [&](int soft) {
        r.Soft = soft;
        engine_->BarCodeDecode(1);
        return std::vector<int32_t>(std::begin(imgSmooth.v), std::end(imgSmooth.v));
    };
    const auto none = smoothedWith(0);
    EXPECT_EQ(none, std::vector<int32_t>(std::begin(imgGray.v), std::end(imgGray.v)));
    const auto three = smoothedWith(3);
    EXPECT_NE(smoothedWith(2), three);
    EXPECT_EQ(smoothedWith(5), three);
}

// ---- Linked read -------------------------------------------------------------------------

const TBoundRect kLinkedWindow = TBoundRect::FromCorners(100, 100, 419, 339);

struct LinkCase {
    const char* name;
    int barcodeSlot;
    int linkedSlot;
    int32_t revision;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkedRead : public BarcodeRead, public ::testing::WithParamInterface<LinkCase> {
protected:
    // The linked slot's region (50, 60)-(90, 100) has its centre at (170, 180) of the picture;
    // its last search found it 30 right and 50 lower, unrotated.
    static void PlaceLinkedSlot(int slot, int32_t theta, int32_t cx, int32_t cy) {
        RefRects[slot] = kLinkedWindow;
        TImageData& l = Record(slot);
        l.rctResave = TBoundRect::FromCorners(50, 60, 90, 100);
        l.intDt[6] = theta;
        l.intDt[16] = cx;
        l.intDt[17] = cy;
    }
};

TEST_P(LinkedRead, FollowsTheLinkedSlotWithoutRotation) {
    const LinkCase& c = GetParam();
    UsePicture(640, 480);
    // Registered region (20, 150)-(300, 190) of the window: centre (260, 270) in the picture,
    // (90, 90) from the linked slot's centre.
    TImageData& r = RegisterBarcode(c.barcodeSlot, kLinkedWindow,
                                    TBoundRect::FromCorners(20, 150, 300, 190), "KENSA");
    r.Revision = c.revision;
    r.intDt[6] = 777;
    PlaceLinkedSlot(c.linkedSlot, 0, 200, 230);
    const int px = 200 + 90, py = 230 + 90;
    const int x1 = px - 281 / 2, y1 = py - 41 / 2;
    DrawSymbol("KENSA", x1 + 10, y1, y1 + 40);

    EXPECT_EQ(engine_->BarCodeDecode(c.barcodeSlot), kJudeOk);
    const TBoundRect moved = TBoundRect::FromCorners(px - 160, py - 120, px + 159, py + 119);
    EXPECT_EQ(r.rctSize, moved);
    EXPECT_EQ(r.intDt[0], moved.X1 * 65536 + moved.Y1);
    EXPECT_EQ(r.intDt[6], 777);
    const int u1 = x1 - moved.X1, v1 = y1 - moved.Y1;
    const std::vector<int32_t> corners(r.intDt.begin() + 8, r.intDt.begin() + 16);
    EXPECT_EQ(corners,
              (std::vector<int32_t>{u1, v1, u1 + 280, v1, u1 + 280, v1 + 40, u1, v1 + 40}));
    EXPECT_EQ(r.intDt[16], px);
    EXPECT_EQ(r.intDt[17], py);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedRead,
                         ::testing::Values(LinkCase{"NamedSlot", 0, 1, 1},
                                           LinkCase{"MissingSlotUsesSlotZero", 1, 0, 5}),
                         [](const auto& info) { return info.param.name; });

TEST_F(BarcodeRead, LinkedRegionNearTheRightEdge) {
    UsePicture(400, 300);
    // A region of width 101 predicted at x = 380: x2 = 400 - 3 and x1 = x2 - 101 - 3.
    TImageData& r = RegisterBarcode(1, TBoundRect::FromCorners(0, 0, 319, 239),
                                    TBoundRect::FromCorners(100, 100, 200, 130), "A");
    r.Revision = 1;
    RefRects[1] = r.rctSize;
    r.intDt[6] = 0;
    r.intDt[16] = 150 + 230;  // the region's own centre, moved 230 right
    r.intDt[17] = 115;
    engine_->BarCodeDecode(1);
    EXPECT_EQ(r.rctSize.X1, 400 - 320);
    EXPECT_EQ(r.intDt[8], (397 - 101 - 3) - 80);
    EXPECT_EQ(r.intDt[10], 397 - 80);
    EXPECT_EQ(r.intDt[16], 380);
}

TEST_F(BarcodeRead, LinkedReadTurnsARotatedSymbolUpright) {
    UsePicture(640, 480);
    // A thin symbol turned counter-clockwise by 0.2 rad about its centre (300, 240).
    const double theta = 0.2;
    const int halfHeight = 8;
    const std::vector<int32_t> samples = SymbolSamples("*TILT*", 3, 7, 0);
    const int half = static_cast<int>(samples.size()) / 2;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    for (int y = 140; y < 340; ++y)
        for (int x = 100; x < 500; ++x) {
            const double along = c * (x - 300) - s * (y - 240);
            const double across = s * (x - 300) + c * (y - 240);
            const int i = static_cast<int>(std::floor(along)) + half;
            if (std::abs(across) <= halfHeight && i >= 0 && i < static_cast<int>(samples.size()) &&
                samples[i] == test::kDark)
                bmpSource.SetPixel(x, y, kBlack);
        }
    // Region centre (260, 220) of the picture; the slot is linked to itself, last found at
    // (300, 240).
    TImageData& r =
        RegisterBarcode(1, kLinkedWindow, TBoundRect::FromCorners(30, 110, 290, 130), "TILT");
    r.Revision = 1;
    r.intDt[6] = 20000;  // 0.2 rad
    r.intDt[16] = 300;
    r.intDt[17] = 240;
    EXPECT_EQ(engine_->BarCodeDecode(1), kJudeOk);
    r.intDt[6] = 0;
    EXPECT_EQ(engine_->BarCodeDecode(1), kJudeNg) << "unrotated, the scan lines leave the bars";
}

// ---- Packing ---------------------------------------------------------------------------

struct PackCase {
    std::string text;
    int32_t rotationAfter;  // intDt[6], 777 before the read
};
void PrintTo(const PackCase& c, std::ostream* os) { *os << c.text.size() << " characters"; }

class LongText : public BarcodeRead, public ::testing::WithParamInterface<PackCase> {};

TEST_P(LongText, PacksAtMostSixteenCharacters) {
    const std::string& text = GetParam().text;
    const TBoundRect region = TBoundRect::FromCorners(5, 100, 314, 130);
    TImageData& r = RegisterBarcode(1, kWholeWindow, region, text);
    r.Revision = 5;  // no such slot: linked to slot 0, found unmoved and unrotated
    r.intDt[6] = 777;
    RefRects[0] = kWholeWindow;
    Record(0).rctResave = region;
    Record(0).intDt[16] = 5 + 310 / 2;
    Record(0).intDt[17] = 100 + 31 / 2;
    DrawSymbol(text, 8, 95, 135, 1, 2);
    ASSERT_EQ(engine_->BarCodeDecode(1), kJudeOk);
    EXPECT_EQ(r.intDt[7], static_cast<int32_t>(text.size()));
    // Characters 13..16, "MNOP", low byte first.
    EXPECT_EQ(r.intDt[5], 'M' + 'N' * 256 + 'O' * 65536 + 'P' * 16777216);
    EXPECT_EQ(r.intDt[6], GetParam().rotationAfter);
    EXPECT_EQ(r.intDt[8], 5);
    EXPECT_EQ(r.intDt[16], 160);
}

INSTANTIATE_TEST_SUITE_P(Texts, LongText,
                         // 16 characters end with the empty word in intDt[6]; a longer text
                         // is cut at 16 and leaves intDt[6] alone.
                         ::testing::Values(PackCase{"ABCDEFGHIJKLMNOP", 0},
                                           PackCase{"ABCDEFGHIJKLMNOPQRST", 777}));

// ---- Refused settings -------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    TBoundRect region;
    int32_t revision;
    TBoundRect window;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public BarcodeRead, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, ThrowsAndLeavesTheJudgement) {
    const RefusalCase& c = GetParam();
    TImageData& r = RegisterBarcode(1, c.window, c.region, "A");
    r.Revision = c.revision;
    r.intDt[16] = 160;
    r.intDt[17] = 120;
    r.Jude = 9;
    EXPECT_THROW(engine_->BarCodeDecode(1), KensaError);
    EXPECT_EQ(r.Jude, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Refusal,
    ::testing::Values(
        RefusalCase{"NegativeRevision", kRegion, -1, kWholeWindow},
        RefusalCase{"EmptyRegion", TBoundRect::FromCorners(50, 100, 49, 140), 0, kWholeWindow},
        RefusalCase{"InsideTheSmoothingMargin", TBoundRect::FromCorners(1, 100, 200, 140), 0,
                    kWholeWindow},
        RefusalCase{"BeyondTheRaster", TBoundRect::FromCorners(100, 100, 330, 140), 0,
                    kWholeWindow},
        // Without a reference window the region's place in it starts left of column 0.
        RefusalCase{"LinkedWithoutWindow", kRegion, 1, TBoundRect{}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kensa
