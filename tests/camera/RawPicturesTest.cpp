// Raw camera frames into 24-bit pictures: a mosaic worked out by hand, every format against the
// tests' own reading of what the bytes mean, and the frames that cannot be read.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include <kensa/Errors.h>

#include "CameraTesting.h"
#include "camera/RawPictures.h"

namespace kensa {
namespace {

using testing_camera::ExpectedPicture;

// A 4 x 4 mosaic whose values do not lie on a ramp, so that every neighbour matters.
const std::vector<uint8_t> kMosaic{
    10, 200, 30,  180,  //
    90, 5,   70,  15,   //
    50, 220, 0,   160,  //
    120, 25, 250, 35,   //
};

TEST(RawPictures, BayerRG8WorkedByHand) {
    const Bitmap24 picture = DecodeRaw(RawFormat::BayerRG8, kMosaic.data(), kMosaic.size(), 4, 4);
    ASSERT_EQ(picture.Width(), 4);
    ASSERT_EQ(picture.Height(), 4);
    // Rgb is blue, green, red.
    EXPECT_EQ(picture.Pixel(0, 0), (Rgb{5, 145, 10}));    // red pixel in the corner: all mirrored
    EXPECT_EQ(picture.Pixel(1, 0), (Rgb{5, 200, 20}));    // green between reds
    EXPECT_EQ(picture.Pixel(3, 0), (Rgb{15, 180, 30}));   // green at the right edge
    EXPECT_EQ(picture.Pixel(0, 1), (Rgb{5, 90, 30}));     // green between blues
    EXPECT_EQ(picture.Pixel(1, 1), (Rgb{5, 145, 23}));    // blue: red 22.5 rounds up
    EXPECT_EQ(picture.Pixel(2, 1), (Rgb{10, 70, 15}));
    EXPECT_EQ(picture.Pixel(2, 2), (Rgb{20, 175, 0}));    // red inside
    EXPECT_EQ(picture.Pixel(1, 3), (Rgb{25, 203, 25}));   // green 202.5 rounds up
    EXPECT_EQ(picture.Pixel(2, 3), (Rgb{30, 250, 0}));
    EXPECT_EQ(picture.Pixel(3, 3), (Rgb{35, 205, 0}));    // blue in the far corner
}

TEST(RawPictures, OtherMosaicsWorkedByHand) {
    // BayerBG8 is BayerRG8 with red and blue changing places.
    const Bitmap24 bg = DecodeRaw(RawFormat::BayerBG8, kMosaic.data(), kMosaic.size(), 4, 4);
    EXPECT_EQ(bg.Pixel(1, 1), (Rgb{23, 145, 5}));
    EXPECT_EQ(bg.Pixel(0, 0), (Rgb{10, 145, 5}));
    // BayerGR8: pixel (1, 0) is red, its greens 10, 30 and 5 twice, its blues 90 and 70 twice.
    const Bitmap24 gr = DecodeRaw(RawFormat::BayerGR8, kMosaic.data(), kMosaic.size(), 4, 4);
    EXPECT_EQ(gr.Pixel(1, 0), (Rgb{80, 13, 200}));
    // BayerGB8: pixel (0, 1) is red, pixel (1, 0) blue.
    const Bitmap24 gb = DecodeRaw(RawFormat::BayerGB8, kMosaic.data(), kMosaic.size(), 4, 4);
    EXPECT_EQ(gb.Pixel(0, 1).R, 90);
    EXPECT_EQ(gb.Pixel(1, 0).B, 200);
    EXPECT_EQ(gb.Pixel(0, 0).G, 10);
}

TEST(RawPictures, EveryFormatMeansWhatItsBytesSay) {
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> byte(0, 255);
    // Odd and even sizes, so that every border case of the mosaic comes up.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{2, 2}, {3, 5}, {17, 8}, {64, 33}}) {
        for (RawFormat format : {RawFormat::Mono8, RawFormat::Rgb8, RawFormat::BayerRG8, RawFormat::BayerGR8,
                                 RawFormat::BayerBG8, RawFormat::BayerGB8}) {
            std::vector<uint8_t> raw(static_cast<size_t>(width) * height * RawBytesPerPixel(format));
            for (uint8_t& value : raw) value = static_cast<uint8_t>(byte(random));
            const Bitmap24 picture = DecodeRaw(format, raw.data(), raw.size(), width, height);
            EXPECT_TRUE(picture == ExpectedPicture(format, raw, width, height))
                << RawFormatName(format) << " " << width << " x " << height;
        }
    }
}

TEST(RawPictures, PaddedRowsAndBgr) {
    // Two rows of 3 BGR pixels, 2 padding bytes at each row's end.
    const std::vector<uint8_t> raw{1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE,
                                   10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE};
    const Bitmap24 picture = DecodeRaw(RawFormat::Bgr8, raw.data(), raw.size(), 3, 2, 11);
    EXPECT_EQ(picture.Pixel(0, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(picture.Pixel(2, 1), (Rgb{16, 17, 18}));
    // The same bytes as Mono8 rows of 11 with 3 pixels each.
    const Bitmap24 mono = DecodeRaw(RawFormat::Mono8, raw.data(), raw.size(), 3, 2, 11);
    EXPECT_EQ(mono.Pixel(2, 1), (Rgb{12, 12, 12}));
    // The last row needs no padding after it.
    EXPECT_NO_THROW(DecodeRaw(RawFormat::Bgr8, raw.data(), raw.size() - 2, 3, 2, 11));
}

TEST(RawPictures, FramesThatCannotBeRead) {
    const std::vector<uint8_t> raw(16, 7);
    EXPECT_THROW(DecodeRaw(RawFormat::Mono8, raw.data(), raw.size(), 4, 5), Error);     // too short
    EXPECT_THROW(DecodeRaw(RawFormat::BayerRG8, raw.data(), raw.size(), 1, 4), Error);  // no 2 x 2 cell
    EXPECT_THROW(DecodeRaw(RawFormat::Rgb8, raw.data(), raw.size(), 2, 2, 5), Error);   // row stride < row
    EXPECT_THROW(DecodeRaw(RawFormat::Mono8, nullptr, 16, 4, 4), Error);
    try {
        DecodeRaw(RawFormat::BayerGB8, raw.data(), raw.size(), 8, 8);
        FAIL() << "a short buffer was read";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("BayerGB8"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("64 bytes"), std::string::npos) << error.what();
    }
}

TEST(RawPictures, FormatCodes) {
    EXPECT_EQ(RawFormatFromCode(0x01080001), RawFormat::Mono8);
    EXPECT_EQ(RawFormatFromCode(0x02180014), RawFormat::Rgb8);
    EXPECT_EQ(RawFormatFromCode(0x02180015), RawFormat::Bgr8);
    EXPECT_EQ(RawFormatFromCode(0x01080009), RawFormat::BayerRG8);
    EXPECT_EQ(RawFormatFromCode(0x01080008), RawFormat::BayerGR8);
    EXPECT_EQ(RawFormatFromCode(0x0108000B), RawFormat::BayerBG8);
    EXPECT_EQ(RawFormatFromCode(0x0108000A), RawFormat::BayerGB8);
    EXPECT_EQ(RawFormatFromCode(0x01100007), std::nullopt);  // Mono16
    EXPECT_EQ(RawFormatNames(), "Mono8, RGB8, BGR8, BayerRG8, BayerGR8, BayerBG8, BayerGB8");
}

}  // namespace
}  // namespace kensa
