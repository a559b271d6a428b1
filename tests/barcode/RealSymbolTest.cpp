// Code 39 symbols drawn by GNU barcode (tests/data/barcodes/make_fixtures.sh), placed into a
// picture with light noise and read through the engine's barcode read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "BarcodeSlotFixture.h"
#include "barcode/Code39Reader.h"
#include "engine/InspectionEngine.h"
#include "platform/QtPictureReader.h"

namespace kensa {
namespace {

constexpr int kNoiseAmplitude = 12;  // gray levels either way

Bitmap24 LoadFixture(const std::string& name) {
    Bitmap24 symbol;
    QtPictureReader().ReadPicture(std::string(KENSA_TEST_DATA) + "/barcodes/" + name, symbol);
    return symbol;
}

// Adds uniform noise of +-kNoiseAmplitude to every pixel, the same for every run.
void AddNoise(Bitmap24& b) {
    uint32_t state = 12345;
    for (int y = 0; y < b.Height(); ++y) {
        Rgb* row = b.ScanLine(y);
        for (int x = 0; x < b.Width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise =
                static_cast<int>((state >> 24) % (2 * kNoiseAmplitude + 1)) - kNoiseAmplitude;
            const auto v = static_cast<uint8_t>(std::clamp(row[x].G + noise, 0, 255));
            row[x] = Rgb{v, v, v};
        }
    }
}

class RealSymbols : public test::BarcodeSlotFixture {
protected:
    // A white picture with `symbol` drawn at (x0, y0), then noise.
    static void MakePicture(int width, int height, const Bitmap24& symbol, int x0, int y0) {
        engine_->Picture().source.SetSize(width, height, kWhite);
        engine_->Picture().source.Draw(x0, y0, symbol);
        AddNoise(engine_->Picture().source);
        engine_->Picture().sourceWidth = width;
        engine_->Picture().sourceHeight = height;
    }
};

struct Fixture {
    const char* file;
    const char* text;
    int narrow;
};

// One 3 x 3 smoothing pass closes the narrow spaces of the softest two-pixel symbols, so
// those are read unsmoothed only.
std::vector<int> SoftSettings(int narrow) {
    return narrow >= 3 ? std::vector<int>{0, 1} : std::vector<int>{0};
}

TEST_F(RealSymbols, EverySymbolReadsBackItsText) {
    // Narrow modules of 2 to 5 pixels, wide-to-narrow ratios 2, 2.5 and 3.
    const Fixture fixtures[] = {
        {"code39_n2_r3.png", "CODE39", 2},   {"ab12345_n2_r3.png", "AB12345", 2},
        {"x-1_n3_r3.png", "X-1", 3},         {"7_n5_r3.png", "7", 5},
        {"kensa-7_n2_w5.png", "KENSA-7", 2}, {"test_n3_w6.png", "TEST", 3},
        {"dollar9_n4_w10.png", "$9", 4},     {"z._n5_w10.png", "Z.", 5},
    };
    for (const Fixture& f : fixtures) {
        const Bitmap24 symbol = LoadFixture(f.file);
        ASSERT_LE(symbol.Width(), 312) << f.file;
        const int x0 = (kWorkWidth - symbol.Width()) / 2;
        const int y0 = 90;
        MakePicture(kWorkWidth, kWorkHeight, symbol, x0, y0);
        const BoundRect region = BoundRect::FromCorners(std::max(x0 + 2, 2), y0 + 4,
                                                          std::min(x0 + symbol.Width() - 3, 317),
                                                          y0 + symbol.Height() - 5);
        for (const int soft : SoftSettings(f.narrow)) {
            SlotRecord& r =
                RegisterBarcode(1, BoundRect::FromCorners(0, 0, 319, 239), region, f.text, soft);
            EXPECT_EQ(engine_->ReadBarcode(1), 1) << f.file << " Soft " << soft;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(engine_->Decoder()->LineTexts()[k], std::string("*") + f.text + "*") << f.file << " line " << k;
            EXPECT_EQ(engine_->Decoder()->Text(), std::string("*") + f.text + "*") << f.file;
            EXPECT_EQ(r.results[7], static_cast<int32_t>(std::string(f.text).size()));
        }
    }
}

TEST_F(RealSymbols, LinkedReadOfARotatedSymbol) {
    // Turned 8 degrees counter-clockwise by ImageMagick, centred on (320, 240).
    const Bitmap24 symbol = LoadFixture("rotated_ab12_n2_w5.png");
    MakePicture(640, 480, symbol, 320 - symbol.Width() / 2, 240 - symbol.Height() / 2);
    // The region's registered centre is (320, 240); the slot is linked to itself.
    const BoundRect window = BoundRect::FromCorners(160, 120, 479, 359);
    SlotRecord& r = RegisterBarcode(1, window, BoundRect::FromCorners(70, 105, 250, 135), "AB12");
    r.linkedSlot = 1;
    r.results[16] = 320;
    r.results[17] = 240;
    r.results[6] = 13963;  // 8 degrees in 1/100000 rad
    EXPECT_EQ(engine_->ReadBarcode(1), 1);
    EXPECT_EQ(engine_->Decoder()->LineTexts()[1], "*AB12*");
}

}  // namespace
}  // namespace kensa
