// The engine's barcode read of a barcode slot, at its registered place and following a linked
// slot, on pictures drawn with the test encoder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BarcodeSlotFixture.h"
#include "Code39TestEncoder.h"
#include "barcode/Code39Reader.h"
#include <kensa/Errors.h>
#include "engine/InspectionEngine.h"

namespace kensa {
namespace {

using test::SymbolSamples;


// Reaches the record of a slot through the fixture's shared static engine, so tests and free
// helpers can read records they did not get back from RegisterBarcode.
SlotRecord& Record(int slot) { return test::BarcodeSlotFixture::engine_->Slots().entries[slot]->record; }

class BarcodeRead : public test::BarcodeSlotFixture {
protected:
    // Each test starts on a white 320 by 240 picture, the same size as kWholeWindow, after the
    // fixture has set up the engine.
    void SetUp() override {
        BarcodeSlotFixture::SetUp();
        UsePicture(320, 240);
    }

    // Resizes the source picture and also sets sourceWidth and sourceHeight to the same size, so
    // later code that reads either one sees matching dimensions.
    static void UsePicture(int width, int height) {
        engine_->Picture().source.SetSize(width, height, kWhite);
        engine_->Picture().sourceWidth = width;
        engine_->Picture().sourceHeight = height;
    }

    // Draws "*text*" (narrow 2, wide 5) in picture rows y1..y2 from column x0.
    static void DrawSymbol(const std::string& text, int x0, int y1, int y2, int narrow = 2,
                           int wide = 5) {
        // The asterisks are the start and stop characters. The samples are painted as vertical
        // bars over every row from y1 to y2.
        test::PaintPicture(engine_->Picture().source, SymbolSamples("*" + text + "*", narrow, wide, 0), x0, y1, y2);
    }
};

// Corners are inclusive, so this window covers the whole 320 by 240 picture. kRegion below is 300
// columns by 41 rows.
const BoundRect kWholeWindow = BoundRect::FromCorners(0, 0, 319, 239);
const BoundRect kRegion = BoundRect::FromCorners(10, 100, 309, 140);

// Needs no fixture: it builds its own engine with two slots to check when the decoder comes into
// being.
TEST(BarcodeRegistration, CreatesTheDecoderOnce) {
    InspectionEngine engine;
    engine.Slots().count = 2;
    engine.ResetSlots();
    // With no barcode slot registered there is no decoder, so the read returns 0 and does not
    // touch the verdict.
    EXPECT_EQ(engine.ReadBarcode(1), 0) << "no decoder before a barcode slot is registered";
    EXPECT_EQ(engine.Slots().entries[1]->record.verdict, 0);

    SlotRecord& r = engine.Slots().entries[1]->record;
    r.slotKind = kBarcodeSlot;
    r.referenceWindow = BoundRect::FromCorners(5, 6, 324, 245);
    // Registering a barcode slot stores its reference window in savedReferenceWindows. A second
    // registration keeps the same decoder object.
    engine.RegisterTemplate(1);
    const Code39Reader* first = engine.Decoder();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine.Slots().savedReferenceWindows[1], r.referenceWindow);
    engine.RegisterTemplate(1);
    EXPECT_EQ(engine.Decoder(), first);
}

TEST_F(BarcodeRead, ConfirmedReadPacksTheExpectedText) {
    // The registration covers the whole window, with region rows 100 to 140. The symbol is drawn
    // over rows 90 to 150, so every scan line crosses it.
    SlotRecord& r = RegisterBarcode(1, kWholeWindow, kRegion, "AB12345");
    DrawSymbol("AB12345", 20, 90, 150);
    EXPECT_EQ(engine_->ReadBarcode(1), kConfirmed);
    EXPECT_EQ(r.verdict, kConfirmed);
    // results[7] holds the decoded length. From results[2] on, four characters are packed per word
    // with the low byte first: 'A'+'B'*256+'1'*65536+'2'*16777216 = 842089025, and "345" gives
    // 51+52*256+53*65536 = 3486771. The words past the text stay 0.
    EXPECT_EQ(r.results[7], 7);
    EXPECT_EQ(r.results[2], 842089025);
    EXPECT_EQ(r.results[3], 3486771);
    EXPECT_EQ(r.results[4], 0);
    EXPECT_EQ(r.results[5], 0);
    EXPECT_EQ(engine_->CurrentSlot(), 1);
}

TEST_F(BarcodeRead, OtherTextIsNotConfirmed) {
    SlotRecord& r = RegisterBarcode(1, kWholeWindow, kRegion, "AB12346");
    DrawSymbol("AB12345", 20, 90, 150);
    EXPECT_EQ(engine_->ReadBarcode(1), kNotConfirmed);
    EXPECT_EQ(r.verdict, kNotConfirmed);
    // When the read is not confirmed, the length and text words are left at zero.
    EXPECT_EQ(r.results[7], 0);
    EXPECT_EQ(r.results[2], 0);
}

TEST_F(BarcodeRead, InvalidSlotChangesNothing) {
    RegisterBarcode(1, kWholeWindow, kRegion, "A");
    engine_->currentSlot_ = 1;
    // Both count and -1 lie outside the slot table. The read returns 0, and neither the current
    // slot nor the verdict changes.
    EXPECT_EQ(engine_->ReadBarcode(engine_->Slots().count), 0);
    EXPECT_EQ(engine_->ReadBarcode(-1), 0);
    EXPECT_EQ(engine_->CurrentSlot(), 1);
    EXPECT_EQ(Record(1).verdict, 0);
}

TEST_F(BarcodeRead, FixedReadRecordsTheWindowAndRegion) {
    // The window is offset to (40, 30) inside a 400 by 300 picture, so the packed window corners
    // and the picture centre differ from the region's own coordinates.
    UsePicture(400, 300);
    const BoundRect window = BoundRect::FromCorners(40, 30, 359, 269);
    SlotRecord& r = RegisterBarcode(1, window, kRegion, "Q");
    // A fixed read sets results[6] to 0 whatever it held before.
    r.results[6] = 777;
    DrawSymbol("Q", window.X1 + 20, window.Y1 + 90, window.Y1 + 150);
    EXPECT_EQ(engine_->ReadBarcode(1), kConfirmed);
    EXPECT_EQ(r.referenceWindow, window);
    // Each corner is packed as x*65536+y: results[0] holds the top-left corner and results[1] the
    // bottom-right.
    EXPECT_EQ(r.results[0], 40 * 65536 + 30);
    EXPECT_EQ(r.results[1], 359 * 65536 + 269);
    EXPECT_EQ(r.results[6], 0);
    // results[8] to results[15] hold the region corners in window coordinates, clockwise from the
    // top-left.
    const std::vector<int32_t> corners(r.results.begin() + 8, r.results.begin() + 16);
    EXPECT_EQ(corners, (std::vector<int32_t>{10, 100, 309, 100, 309, 140, 10, 140}));
    // The picture centre is the window origin plus half the region size: 40+300/2 = 190 and
    // 30+41/2 = 50, in integer division.
    EXPECT_EQ(r.results[16], 40 + 300 / 2) << "the region's own X1 is not added";
    EXPECT_EQ(r.results[17], 30 + 41 / 2);
}

// Three bands, one per scan line (rows 105, 115, 125 of the region 100..130).
TEST_F(BarcodeRead, LineTextsConfirmWhatTheVoteCannot) {
    // The region is 31 rows high, and each 10-row band below holds a different text, so every scan
    // line decodes something different.
    const BoundRect region = BoundRect::FromCorners(10, 100, 309, 130);
    const char* lines[] = {"AX", "YB", "ZZ"};
    for (int k = 0; k < 3; ++k) DrawSymbol(lines[k], 20, 100 + 10 * k, 109 + 10 * k);
    struct Case {
        std::string expected;
        int jude;
    };
    // Per position the lines disagree (A/Y/Z, then X/B/Z), so no character wins a vote. Even so,
    // "AB" is confirmed while "AC" is not, and an empty expectation is confirmed.
    for (const Case& c : {Case{"AB", kConfirmed}, Case{"AC", kNotConfirmed}, Case{"", kConfirmed}}) {
        RegisterBarcode(1, kWholeWindow, region, c.expected);
        EXPECT_EQ(engine_->ReadBarcode(1), c.jude) << "expected \"" << c.expected << "\"";
    }
    // The decoder is created once and reused, so after the loop LineTexts still holds the lines
    // from the last read.
    EXPECT_EQ(engine_->Decoder()->LineTexts()[0], "*AX*");
    EXPECT_EQ(engine_->Decoder()->LineTexts()[1], "*YB*");
}

TEST_F(BarcodeRead, OneScanLineIsConfirmedByItsLineText) {
    SlotRecord& r = RegisterBarcode(1, kWholeWindow, kRegion, "AB12345");
    // With a single scan line, the decoder uses one line, and that line's text alone decides the
    // verdict.
    r.scanLines = 1;
    DrawSymbol("AB12345", 20, 90, 150);
    EXPECT_EQ(engine_->ReadBarcode(1), kConfirmed);
    EXPECT_EQ(engine_->Decoder()->ScanLines(), 1);
    EXPECT_EQ(engine_->Decoder()->LineTexts()[0], "*AB12345*");
}

TEST_F(BarcodeRead, EmptyExpectedTextIsAlwaysConfirmed) {
    // Nothing is drawn, yet the read is confirmed. No text is stored, so the length and the first
    // text word stay 0.
    SlotRecord& r = RegisterBarcode(1, kWholeWindow, kRegion, "");
    EXPECT_EQ(engine_->ReadBarcode(1), kConfirmed);
    EXPECT_EQ(r.results[7], 0);
    EXPECT_EQ(r.results[2], 0);
}

// A textured region: smoothing passes change it, so the passes can be told apart.
void DrawTexture() {
    for (int y = 100; y <= 140; ++y)
        for (int x = 10; x <= 309; ++x) {
            // The grey level depends on x, on y and on their product mod 13, so the pixels vary
            // and any smoothing pass changes the raster.
            const auto v = static_cast<uint8_t>((x * 37 + y * 91 + (x * y) % 13) & 0xFF);
            test::BarcodeSlotFixture::engine_->Picture().source.SetPixel(x, y, Rgb{v, v, v});
        }
}

TEST_F(BarcodeRead, SmoothingPassesFollowSoft) {
    DrawTexture();
    SlotRecord& r = RegisterBarcode(1, kWholeWindow, kRegion, "A");
    // Sets the smoothing count, runs a read, and returns a copy of the smoothed raster for
    // comparison.
    auto smoothedWith = [&](int soft) {
        r.smoothing = soft;
        engine_->ReadBarcode(1);
        return std::vector<int32_t>(std::begin(engine_->Rasters().smoothed.v), std::end(engine_->Rasters().smoothed.v));
    };
    const auto none = smoothedWith(0);
    // With smoothing 0 the smoothed raster equals the grey raster.
    EXPECT_EQ(none, std::vector<int32_t>(std::begin(engine_->Rasters().gray.v), std::end(engine_->Rasters().gray.v)));
    const auto three = smoothedWith(3);
    EXPECT_NE(smoothedWith(2), three);
    // Two passes give a different raster than three, but five give the same raster as three.
    EXPECT_EQ(smoothedWith(5), three);
}

// ---- Linked read -------------------------------------------------------------------------

const BoundRect kLinkedWindow = BoundRect::FromCorners(100, 100, 419, 339);

// barcodeSlot is the slot being read, linkedSlot is the slot whose record gets placed, and
// revision is written into the barcode slot's linkedSlot field.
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
        // The linked slot needs a saved reference window and a last-found rotation and centre, in
        // results[6], [16] and [17], for the read to follow it.
        engine_->Slots().savedReferenceWindows[slot] = kLinkedWindow;
        SlotRecord& l = Record(slot);
        l.inspectionFrame = BoundRect::FromCorners(50, 60, 90, 100);
        l.results[6] = theta;
        l.results[16] = cx;
        l.results[17] = cy;
    }
};

TEST_P(LinkedRead, FollowsTheLinkedSlotWithoutRotation) {
    const LinkCase& c = GetParam();
    UsePicture(640, 480);
    // Registered region (20, 150)-(300, 190) of the window: centre (260, 270) in the picture,
    // (90, 90) from the linked slot's centre.
    SlotRecord& r = RegisterBarcode(c.barcodeSlot, kLinkedWindow,
                                    BoundRect::FromCorners(20, 150, 300, 190), "KENSA");
    r.linkedSlot = c.revision;
    r.results[6] = 777;
    // The linked slot was last found unrotated, with its centre at (200, 230).
    PlaceLinkedSlot(c.linkedSlot, 0, 200, 230);
    // The predicted region centre is the linked centre plus the registered offset of (90, 90).
    const int px = 200 + 90, py = 230 + 90;
    // The region is 281 by 41 pixels, so its top-left corner is the centre minus 140 and minus 20.
    const int x1 = px - 281 / 2, y1 = py - 41 / 2;
    DrawSymbol("KENSA", x1 + 10, y1, y1 + 40);

    EXPECT_EQ(engine_->ReadBarcode(c.barcodeSlot), kConfirmed);
    // The 320 by 240 reference window moves so that it is centred on the predicted point.
    const BoundRect moved = BoundRect::FromCorners(px - 160, py - 120, px + 159, py + 119);
    EXPECT_EQ(r.referenceWindow, moved);
    EXPECT_EQ(r.results[0], moved.X1 * 65536 + moved.Y1);
    // Unlike a fixed read, a linked read leaves results[6] as it was.
    EXPECT_EQ(r.results[6], 777);
    // The stored region corners are the drawn region's position relative to the moved window.
    const int u1 = x1 - moved.X1, v1 = y1 - moved.Y1;
    const std::vector<int32_t> corners(r.results.begin() + 8, r.results.begin() + 16);
    EXPECT_EQ(corners,
              (std::vector<int32_t>{u1, v1, u1 + 280, v1, u1 + 280, v1 + 40, u1, v1 + 40}));
    EXPECT_EQ(r.results[16], px);
    EXPECT_EQ(r.results[17], py);
}

// The second case links to slot 5, which does not exist, so slot 0 is followed instead. Slot 1 is
// the one being read there.
INSTANTIATE_TEST_SUITE_P(Links, LinkedRead,
                         ::testing::Values(LinkCase{"NamedSlot", 0, 1, 1},
                                           LinkCase{"MissingSlotUsesSlotZero", 1, 0, 5}),
                         [](const auto& info) { return info.param.name; });

TEST_F(BarcodeRead, LinkedRegionNearTheRightEdge) {
    // The region is 101 columns wide (100 to 200), and the prediction pushes it past the right
    // edge of a 400-column picture.
    UsePicture(400, 300);
    // A region of width 101 predicted at x = 380: x2 = 400 - 3 and x1 = x2 - 101 - 3.
    SlotRecord& r = RegisterBarcode(1, BoundRect::FromCorners(0, 0, 319, 239),
                                    BoundRect::FromCorners(100, 100, 200, 130), "A");
    r.linkedSlot = 1;
    // The slot is linked to itself and uses its own registered window as the saved one.
    engine_->Slots().savedReferenceWindows[1] = r.referenceWindow;
    r.results[6] = 0;
    r.results[16] = 150 + 230;  // the region's own centre, moved 230 right
    r.results[17] = 115;
    engine_->ReadBarcode(1);
    // The moved window is clamped to end at the picture's right edge, so it starts at 400-320 =
    // 80.
    EXPECT_EQ(r.referenceWindow.X1, 400 - 320);
    // The region corners are measured from the clamped window's X1 of 80.
    EXPECT_EQ(r.results[8], (397 - 101 - 3) - 80);
    EXPECT_EQ(r.results[10], 397 - 80);
    // The stored centre keeps the predicted 380 even though the region itself was clamped.
    EXPECT_EQ(r.results[16], 380);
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
            // Rotates each pixel into the symbol's frame about (300, 240). Dark samples within
            // eight rows of the axis are painted black.
            const double along = c * (x - 300) - s * (y - 240);
            const double across = s * (x - 300) + c * (y - 240);
            const int i = static_cast<int>(std::floor(along)) + half;
            if (std::abs(across) <= halfHeight && i >= 0 && i < static_cast<int>(samples.size()) &&
                samples[i] == test::kDark)
                engine_->Picture().source.SetPixel(x, y, kBlack);
        }
    // Region centre (260, 220) of the picture; the slot is linked to itself, last found at
    // (300, 240).
    SlotRecord& r =
        RegisterBarcode(1, kLinkedWindow, BoundRect::FromCorners(30, 110, 290, 130), "TILT");
    r.linkedSlot = 1;
    // The same rotation is recorded as the slot's last-found angle, so a linked read turns its
    // scan lines to match the symbol.
    r.results[6] = 20000;  // 0.2 rad
    r.results[16] = 300;
    r.results[17] = 240;
    EXPECT_EQ(engine_->ReadBarcode(1), kConfirmed);
    r.results[6] = 0;
    // With a zero angle the straight scan lines cross the tilted bars, and the text no longer
    // matches.
    EXPECT_EQ(engine_->ReadBarcode(1), kNotConfirmed) << "unrotated, the scan lines leave the bars";
}

// ---- Packing ---------------------------------------------------------------------------

struct PackCase {
    std::string text;
    int32_t rotationAfter;  // results[6], 777 before the read
};
void PrintTo(const PackCase& c, std::ostream* os) { *os << c.text.size() << " characters"; }

class LongText : public BarcodeRead, public ::testing::WithParamInterface<PackCase> {};

TEST_P(LongText, PacksAtMostSixteenCharacters) {
    const std::string& text = GetParam().text;
    const BoundRect region = BoundRect::FromCorners(5, 100, 314, 130);
    SlotRecord& r = RegisterBarcode(1, kWholeWindow, region, text);
    // The read follows slot 0, whose record below puts the region back at its registered place.
    r.linkedSlot = 5;  // no such slot: linked to slot 0, found unmoved and unrotated
    r.results[6] = 777;
    engine_->Slots().savedReferenceWindows[0] = kWholeWindow;
    Record(0).inspectionFrame = region;
    Record(0).results[16] = 5 + 310 / 2;
    Record(0).results[17] = 100 + 31 / 2;
    // Narrow 1 and wide 2 make the bars thin enough that a 20-character symbol fits into the
    // 310-column region.
    DrawSymbol(text, 8, 95, 135, 1, 2);
    ASSERT_EQ(engine_->ReadBarcode(1), kConfirmed);
    // The stored length is the full text length even when only 16 characters are packed.
    EXPECT_EQ(r.results[7], static_cast<int32_t>(text.size()));
    // Characters 13..16, "MNOP", low byte first.
    EXPECT_EQ(r.results[5], 'M' + 'N' * 256 + 'O' * 65536 + 'P' * 16777216);
    EXPECT_EQ(r.results[6], GetParam().rotationAfter);
    EXPECT_EQ(r.results[8], 5);
    EXPECT_EQ(r.results[16], 160);
}

INSTANTIATE_TEST_SUITE_P(Texts, LongText,
                         // 16 characters end with the empty word in results[6]; a longer text
                         // is cut at 16 and leaves results[6] alone.
                         ::testing::Values(PackCase{"ABCDEFGHIJKLMNOP", 0},
                                           PackCase{"ABCDEFGHIJKLMNOPQRST", 777}));

// ---- Refused settings -------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    BoundRect region;
    int32_t revision;
    BoundRect window;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public BarcodeRead, public ::testing::WithParamInterface<RefusalCase> {};

// Each of these settings makes the read throw Error before a verdict is written, so the marker
// value 9 survives.
TEST_P(Refusal, ThrowsAndLeavesTheJudgement) {
    const RefusalCase& c = GetParam();
    SlotRecord& r = RegisterBarcode(1, c.window, c.region, "A");
    r.linkedSlot = c.revision;
    r.results[16] = 160;
    r.results[17] = 120;
    r.verdict = 9;
    // The region is checked against the smoothing margin and the raster size, and a linked read
    // also needs a reference window.
    EXPECT_THROW(engine_->ReadBarcode(1), Error);
    EXPECT_EQ(r.verdict, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Refusal,
    ::testing::Values(
        RefusalCase{"NegativeRevision", kRegion, -1, kWholeWindow},
        RefusalCase{"EmptyRegion", BoundRect::FromCorners(50, 100, 49, 140), 0, kWholeWindow},
        RefusalCase{"InsideTheSmoothingMargin", BoundRect::FromCorners(1, 100, 200, 140), 0,
                    kWholeWindow},
        RefusalCase{"BeyondTheRaster", BoundRect::FromCorners(100, 100, 330, 140), 0,
                    kWholeWindow},
        // Without a reference window the region's place in it starts left of column 0.
        RefusalCase{"LinkedWithoutWindow", kRegion, 1, BoundRect{}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kensa
