// PNG files of every kind, read without Qt: each gives the pixels of the same picture stored
// plainly, gray levels of fewer bits spread over 0..255, and 16-bit samples the 8-bit value
// nearest to them. The files are in tests/data/pictures (make_png_kinds.py writes them).
#include <gtest/gtest.h>

#include <string>

#include "ReadOutcome.h"
#include <kensa/Pictures.h>

namespace kensa::testing_pictures {
namespace {

Bitmap24 Read(const std::string& name) { return ReadPicture((kData / "pictures" / name).string()); }

struct SamePicture {
    const char* file;
    const char* plain;  // the same pixels stored without what `file` adds
};

class StoredOtherwise : public testing::TestWithParam<SamePicture> {};

// Alpha and transparency are dropped, not blended; interlacing and gamma change nothing.
TEST_P(StoredOtherwise, GivesThePixelsOfThePlainFile) {
    const Bitmap24 plain = Read(GetParam().plain);
    ASSERT_FALSE(plain.Empty());
    EXPECT_EQ(Read(GetParam().file), plain);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoredOtherwise,
    testing::Values(SamePicture{"png-rgba8.png", "png-rgb8.png"},
                    SamePicture{"png-rgba16.png", "png-rgb16.png"},
                    SamePicture{"png-graya8.png", "png-gray8.png"},
                    SamePicture{"png-graya16.png", "png-gray16.png"},
                    SamePicture{"png-rgb8-trns.png", "png-rgb8.png"},
                    SamePicture{"qt-undefined/png-rgb16-trns.png", "png-rgb16.png"},
                    SamePicture{"png-gray8-trns.png", "png-gray8.png"},
                    SamePicture{"png-palette8-trns.png", "png-palette8.png"},
                    SamePicture{"png-rgb8-interlaced.png", "png-rgb8.png"},
                    SamePicture{"png-gray16-interlaced.png", "png-gray16.png"},
                    SamePicture{"png-palette4-interlaced.png", "png-palette4.png"},
                    SamePicture{"png-rgb8-gamma.png", "png-rgb8.png"}),
    [](const testing::TestParamInfo<SamePicture>& info) {
        std::string name = info.param.file;
        name = name.substr(name.find("png-") + 4);
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

Rgb Gray(int level) {
    const auto value = static_cast<uint8_t>(level);
    return Rgb{value, value, value};
}

// The files of fewer bits keep the top bits of the 8-bit levels (make_png_kinds.py).
TEST(PngGrayLevels, OfFewerBitsSpreadOverTheWholeRange) {
    const Bitmap24 gray8 = Read("png-gray8.png");
    for (const int bits : {1, 2, 4}) {
        SCOPED_TRACE(bits);
        const Bitmap24 fewer = Read("png-gray" + std::to_string(bits) + ".png");
        ASSERT_EQ(fewer.Width(), gray8.Width());
        ASSERT_EQ(fewer.Height(), gray8.Height());
        const int top = (1 << bits) - 1;
        for (int y = 0; y < gray8.Height(); ++y)
            for (int x = 0; x < gray8.Width(); ++x)
                ASSERT_EQ(fewer.Pixel(x, y), Gray((gray8.Pixel(x, y).R >> (8 - bits)) * 255 / top))
                    << x << ", " << y;
    }
}

// The 8-bit value v stands for the 16-bit value v * 257; a sample becomes the nearest one.
int Nearest8Bit(int sample16) { return (sample16 + 128) / 257; }

constexpr int kRampSide = 256;
constexpr int kLargest16 = 65535;

// Sample k of the ramps, k = y * 256 + x, in each channel (make_png_kinds.py).
struct RampChannels {
    int red;
    int green;
    int blue;
};

RampChannels RampAt(int k) { return {k, kLargest16 - k, k * 7 & kLargest16}; }

TEST(Png16BitSamples, BecomeTheNearest8BitValueForEveryValue) {
    const Bitmap24 gray = Read("ramp-gray16.png");
    const Bitmap24 rgb = Read("ramp-rgb16.png");
    const Bitmap24 rgba = Read("ramp-rgba16.png");
    for (const Bitmap24* ramp : {&gray, &rgb, &rgba}) {
        ASSERT_EQ(ramp->Width(), kRampSide);
        ASSERT_EQ(ramp->Height(), kRampSide);
    }
    for (int k = 0; k <= kLargest16; ++k) {
        const int x = k % kRampSide;
        const int y = k / kRampSide;
        const RampChannels c = RampAt(k);
        const Rgb expected{static_cast<uint8_t>(Nearest8Bit(c.blue)),
                           static_cast<uint8_t>(Nearest8Bit(c.green)),
                           static_cast<uint8_t>(Nearest8Bit(c.red))};
        ASSERT_EQ(gray.Pixel(x, y), Gray(Nearest8Bit(k))) << k;
        ASSERT_EQ(rgb.Pixel(x, y), expected) << k;
        ASSERT_EQ(rgba.Pixel(x, y), expected) << k;
    }
}

}  // namespace
}  // namespace kensa::testing_pictures
